# What `cmake --install` puts in a prefix: the library and its public
# headers with a pkg-config file and a CMake package, the driver's headers
# (the attribute ids and status codes applications pass), the stand-ins the
# library and the host load, and the programs. Each program and package
# folder installs itself; this file installs what the top level builds.
#
#   <prefix>/lib/libhsdigRemote.so           the library (RUNPATH $ORIGIN)
#   <prefix>/lib/lib{cvivi,cvsysapi,...}.so  the stand-ins, beside it
#   <prefix>/lib/pkgconfig/hsdigRemote.pc    pkg-config --cflags --libs hsdigRemote
#   <prefix>/lib/cmake/hsdigRemote/          find_package(hsdigRemote): hsdigRemote::hsdigRemote
#   <prefix>/include/hsdigRemote/*.h         hsdigRemote.h and what it includes
#   <prefix>/include/hsdig*.h                the driver's ids and codes
#   <prefix>/bin/hsdig-*                     the programs (the session manager
#                                            starts <lib>/../bin/hsdig-host)
include(CMakePackageConfigHelpers)

target_include_directories(hsdigRemote INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
install(TARGETS hsdigRemote EXPORT hsdigRemoteTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(TARGETS hsdig cvivi cvsysapi cvQMSessionMgrAPI qlrt
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/include/hsdigRemote
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} FILES_MATCHING PATTERN "*.h")
install(FILES ${CMAKE_SOURCE_DIR}/driver/hsdig.h ${CMAKE_SOURCE_DIR}/driver/hsdigAttributes.h
              ${CMAKE_SOURCE_DIR}/driver/hsdigErrors.h ${CMAKE_SOURCE_DIR}/driver/hsdigFunctions.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

file(RELATIVE_PATH HSDIG_PC_TO_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" HSDIG_PC_TO_PREFIX "${HSDIG_PC_TO_PREFIX}")
configure_file(${CMAKE_SOURCE_DIR}/cmake/hsdigRemote.pc.in
               ${CMAKE_BINARY_DIR}/pkgconfig/hsdigRemote.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/pkgconfig/hsdigRemote.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

set(hsdig_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/hsdigRemote)
install(EXPORT hsdigRemoteTargets NAMESPACE hsdigRemote:: DESTINATION ${hsdig_cmake_dir})
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/hsdigRemoteConfig.cmake.in
                              ${CMAKE_BINARY_DIR}/cmake/hsdigRemoteConfig.cmake
                              INSTALL_DESTINATION ${hsdig_cmake_dir})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/cmake/hsdigRemoteConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/cmake/hsdigRemoteConfig.cmake
              ${CMAKE_BINARY_DIR}/cmake/hsdigRemoteConfigVersion.cmake
        DESTINATION ${hsdig_cmake_dir})
