# Installation components and the Debian packages built from them (cpack -G DEB):
#   zemflash      the program, libzemcam.so.1 with its GenICam libraries, the man page
#   zemflash-dev  the public headers, the development link and zemcam.pc
#   zemflash-sim  the simulated producer and its sample update files, for trials
# The program finds its library through $ORIGIN/../<libdir>/zemflash-lib, and the library
# its GenICam libraries through $ORIGIN/GenICam, so the installed tree keeps that layout.

# The man page is installed compressed, as Debian keeps them.
set(ZEM_MANPAGE ${CMAKE_BINARY_DIR}/man/zemflash.1.gz)
add_custom_command(
    OUTPUT ${ZEM_MANPAGE}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/tool/zemflash.1 > ${ZEM_MANPAGE}
    DEPENDS ${PROJECT_SOURCE_DIR}/tool/zemflash.1
    COMMENT "Man page zemflash(1)")
add_custom_target(zemflash_manpage ALL DEPENDS ${ZEM_MANPAGE})
install(FILES ${ZEM_MANPAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT runtime)

install(TARGETS zemsim LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/zemflash-sim COMPONENT sim)
install(DIRECTORY ${CMAKE_BINARY_DIR}/examples/
        DESTINATION ${CMAKE_INSTALL_DATADIR}/zemflash-sim/examples COMPONENT sim
        FILES_MATCHING PATTERN "*.guf" PATTERN "demo-ca" EXCLUDE)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zemflash)
set(CPACK_PACKAGE_VENDOR "Zemtec")
set(CPACK_PACKAGE_CONTACT "Zemtec camera tools <camera-tools@zemtec.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "firmware updater for GenICam GenTL cameras")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
# The build keeps its debug information; the installed files do without it.
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL runtime dev sim)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
# Our own libraries are private to the program: dpkg-shlibdeps is to find them in the package.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS
    ${CMAKE_BINARY_DIR}/packages/_CPack_Packages/Linux/DEB/zemflash-${PROJECT_VERSION}-Linux/runtime/usr/${CMAKE_INSTALL_LIBDIR}/zemflash-lib
    ${CMAKE_BINARY_DIR}/packages/_CPack_Packages/Linux/DEB/zemflash-${PROJECT_VERSION}-Linux/runtime/usr/${CMAKE_INSTALL_LIBDIR}/zemflash-lib/GenICam)

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME zemflash)
# The description cache needs this SQLite at least; the other versions come from the symbols.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS "libsqlite3-0 (>= 3.35.5)")
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION
    "firmware updater for GenICam GenTL cameras\n zemflash lists the cameras of a GenTL producer, shows firmware update files with the\n cameras they fit, and updates one camera with device reset and reconnection. The\n camera library libzemcam.so.1 and its GenICam libraries are included.")
set(CPACK_DEBIAN_DEV_PACKAGE_NAME zemflash-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "zemflash (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_DESCRIPTION
    "development files of the zemflash camera library\n Public headers (namespace ZemCam) and the pkg-config file zemcam.pc of libzemcam.")
set(CPACK_DEBIAN_SIM_PACKAGE_NAME zemflash-sim)
set(CPACK_DEBIAN_SIM_PACKAGE_DEPENDS "zemflash (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_SIM_DESCRIPTION
    "simulated GenTL producer and sample update files for zemflash\n A GenTL producer (zemsim.cti) with simulated cameras, for trials and demonstrations\n without hardware, and sample firmware update files that fit them.")

include(CPack)
