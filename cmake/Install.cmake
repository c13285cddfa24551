# What `cmake --install` puts where (the usual prefix layout), and the .deb that CPack makes of it
# (scripts/package). The town file is built into the binary; the copy under share/ is for
# designers who start from it with --town.
install(TARGETS munchtown RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/assets/town.json DESTINATION ${CMAKE_INSTALL_DATADIR}/munchtown)
install(FILES ${MT_SHIPPED_FONTS} DESTINATION ${CMAKE_INSTALL_DATADIR}/munchtown/fonts)
install(FILES ${CMAKE_SOURCE_DIR}/assets/munchtown.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME munchtown)
set(CPACK_PACKAGE_VENDOR "Munch Town developers")
set(CPACK_PACKAGE_CONTACT "Munch Town developers <games@munchtown.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Steer a hungry animal through a little town and top the leaderboard")
set(CPACK_PACKAGE_INSTALL_DIRECTORY munchtown)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The shared libraries the binary links come from dpkg-shlibdeps; the fonts it draws with are
# read at run time, so they are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-quicksand | fonts-dejavu-core")
include(CPack)
