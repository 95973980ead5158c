# Installation and the Debian package. "cmake --install" lays out a
# relocatable tree: the programs in bin (they find the engine library in
# ../lib, their data in ../share/orven and the tool stand-ins in
# ../libexec/orven, relative to themselves), the engine library and its
# header, the data with the help documents and the example modules, a
# desktop entry with its icon and the manual pages. "cpack -G DEB" builds a
# package of it that declares what generated modules need to be built and
# run.
include(GNUInstallDirs)

set(ORVEN_TOOLS_DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/orven)
set(ORVEN_DATA_DESTINATION ${CMAKE_INSTALL_DATADIR}/orven)
file(RELATIVE_PATH ORVEN_LIB_FROM_BIN ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}
     ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR})

install(TARGETS orven_dll LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${PROJECT_SOURCE_DIR}/engine/api/orven.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/orven)

set(ORVEN_PROGRAMS orven)
if(TARGET ORVEN_MD)
  list(APPEND ORVEN_PROGRAMS ORVEN_MD)
endif()
set_target_properties(${ORVEN_PROGRAMS} PROPERTIES INSTALL_RPATH "$ORIGIN/${ORVEN_LIB_FROM_BIN}")
install(TARGETS ${ORVEN_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The stand-ins keep out of the search path of the system: the programs put
# their directory first on their own.
install(TARGETS tao_idl msdev RUNTIME DESTINATION ${ORVEN_TOOLS_DESTINATION})
install(TARGETS ORVEN_transformer_DLL LIBRARY DESTINATION ${ORVEN_TOOLS_DESTINATION})

install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/ DESTINATION ${ORVEN_DATA_DESTINATION})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/help/ DESTINATION ${ORVEN_DATA_DESTINATION}/help)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${ORVEN_DATA_DESTINATION}/examples)

set(ORVEN_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
install(FILES ${ORVEN_PACKAGING_DIR}/orven-designer.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${ORVEN_PACKAGING_DIR}/orven.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${ORVEN_PACKAGING_DIR}/orven.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/128x128/apps)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Manual pages, compressed as Debian keeps them.
set(ORVEN_MAN_PAGES)
foreach(page orven.1 ORVEN_MD.1)
  set(gz ${CMAKE_BINARY_DIR}/packaging/${page}.gz)
  add_custom_command(OUTPUT ${gz}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
    COMMAND gzip -9n -c ${ORVEN_PACKAGING_DIR}/${page} > ${gz}
    DEPENDS ${ORVEN_PACKAGING_DIR}/${page} VERBATIM)
  list(APPEND ORVEN_MAN_PAGES ${gz})
endforeach()
add_custom_target(orven_man_pages ALL DEPENDS ${ORVEN_MAN_PAGES})
install(FILES ${ORVEN_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orven)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "ORVEN")
set(CPACK_PACKAGE_CONTACT "ORVEN developers <orven@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "design and code generation of CORBA control components (OXA modules)")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "The designer ORVEN_MD and the command line orven design OXA modules,\nverify their code and generate from them CORBA programs that are built\nand run on omniORB with its naming service omniNames.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# The libraries of the programs (Qt 6, the C++ run time) are found by
# dpkg-shlibdeps; generated modules need the ORB, its IDL compiler and naming
# service, a C++ compiler, pkg-config and a build tool.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libomniorb4-dev, omniidl, omniorb-nameserver, g++, make, cmake, pkg-config")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "omniorb, xdg-utils")
include(CPack)
