# The browser build (emcmake, through scripts/web): the engine, the game and the window front end
# compiled to WebAssembly against a sysroot of libraries built from Debian's source packages.
# Everything below stands in for what the native build finds with pkg-config.
set(MT_WEB_SYSROOT ${CMAKE_BINARY_DIR}/sysroot CACHE PATH "Libraries built for the browser (scripts/web makes it)")
list(APPEND CMAKE_FIND_ROOT_PATH ${MT_WEB_SYSROOT})
list(APPEND CMAKE_PREFIX_PATH ${MT_WEB_SYSROOT})
# emscripten's own sysroot has a stand-in for SDL that fetches its port from the internet.
set(SDL2_DIR ${MT_WEB_SYSROOT}/lib/cmake/SDL2 CACHE PATH "SDL built for the browser" FORCE)

# A bad town file is reported by an exception: the page needs them (JavaScript-based, which
# every browser runs).
add_compile_options(-fexceptions)
# The browser's C++ library has its coroutine types only under std::experimental, which clang 14
# accepts with a notice that later versions will not (they come with the standard header).
add_compile_options(-Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions -sALLOW_MEMORY_GROWTH=1)

add_library(PkgConfig::BULLET INTERFACE IMPORTED)
target_include_directories(PkgConfig::BULLET INTERFACE ${MT_WEB_SYSROOT}/include/bullet)
target_link_libraries(PkgConfig::BULLET INTERFACE ${MT_WEB_SYSROOT}/lib/libBulletDynamics.a
                      ${MT_WEB_SYSROOT}/lib/libBulletCollision.a ${MT_WEB_SYSROOT}/lib/libLinearMath.a)

# stb's implementations: Debian ships them compiled only into a shared library.
enable_language(C)
add_library(mt_stb STATIC ${CMAKE_SOURCE_DIR}/web/stb.c)
target_include_directories(mt_stb SYSTEM PUBLIC ${MT_WEB_SYSROOT}/include)
target_compile_options(mt_stb PRIVATE -w)
add_library(PkgConfig::STB ALIAS mt_stb)

# The tests and tools run under node, reading and writing the real file system; their link
# optimises less (the page's takes the time to be small).
set(MT_NODE_LINK_OPTIONS -sNODERAWFS=1 -sEXIT_RUNTIME=1 -O1)
