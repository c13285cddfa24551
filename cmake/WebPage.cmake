# The web page: munchtown.js and .wasm from app/web.cpp, the shipped fonts packed beside them, the
# page, its manifest, icons and service worker, all in page/ under the build folder.
set(MT_PAGE_DIR ${CMAKE_BINARY_DIR}/page)
add_executable(munchtown app/web.cpp)
target_link_libraries(munchtown PRIVATE ${MT_APP_LIBS})
set_target_properties(munchtown PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${MT_PAGE_DIR})
target_link_options(munchtown PRIVATE
  # SDL built outside emscripten's own ports leaves two of the runtime's functions to the linker
  # (named in a file: their names begin with a dollar sign).
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/web/library-funcs.json
  -lidbfs.js "-sEXPORTED_RUNTIME_METHODS=['FS','ccall']" -sINITIAL_MEMORY=67108864
  --preload-file ${MT_FONT_DIR}@/assets/fonts)
set_property(TARGET munchtown APPEND PROPERTY LINK_DEPENDS ${MT_SHIPPED_FONTS})

# The page's own files; the service worker's cache is named after the build it serves.
set(MT_PAGE_FILES index.html page.js manifest.webmanifest)
foreach(file ${MT_PAGE_FILES})
  add_custom_command(OUTPUT ${MT_PAGE_DIR}/${file}
                     COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/web/${file} ${MT_PAGE_DIR}/${file}
                     DEPENDS ${CMAKE_SOURCE_DIR}/web/${file})
  list(APPEND MT_PAGE_OUTPUTS ${MT_PAGE_DIR}/${file})
endforeach()
add_custom_command(OUTPUT ${MT_PAGE_DIR}/sw.js
                   COMMAND ${CMAKE_COMMAND} -DPAGE=${MT_PAGE_DIR} -DSOURCE=${CMAKE_SOURCE_DIR}/web
                           -P ${CMAKE_SOURCE_DIR}/cmake/WebStamp.cmake
                   DEPENDS munchtown ${MT_PAGE_OUTPUTS} ${CMAKE_SOURCE_DIR}/web/sw.js ${CMAKE_SOURCE_DIR}/cmake/WebStamp.cmake)


# The manifest's icons, painted by the same code as the desktop's.
foreach(size 192 512)
  add_custom_command(OUTPUT ${MT_PAGE_DIR}/icon-${size}.png
                     COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/icons/${size}/munchtown.png
                             ${MT_PAGE_DIR}/icon-${size}.png
                     DEPENDS ${CMAKE_BINARY_DIR}/icons/${size}/munchtown.png)
  list(APPEND MT_PAGE_ICONS ${MT_PAGE_DIR}/icon-${size}.png)
endforeach()
add_custom_target(munchtown_page ALL DEPENDS ${MT_PAGE_OUTPUTS} ${MT_PAGE_ICONS} ${MT_PAGE_DIR}/sw.js)

# A recording made natively, replayed in WebAssembly under node: its standings are checked as
# `replay` checks them, and the match statistics are written for comparison (web/test/replays).
add_executable(munchtown-replay ${CMAKE_SOURCE_DIR}/web/test/replay.cpp)
target_link_libraries(munchtown-replay PRIVATE munchtown_game)
target_link_options(munchtown-replay PRIVATE ${MT_NODE_LINK_OPTIONS})
