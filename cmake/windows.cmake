# The resources of the programs (icon, version, manifest).
enable_language(RC)

# The libraries of the Windows build (tools/windows_deps.sh), static, found
# through their own installed CMake files: those carry zlib into the link,
# where pkg-config's files and FindFreetype drop it for static libraries.
find_package(freetype CONFIG REQUIRED)
add_library(Freetype::Freetype INTERFACE IMPORTED)
target_link_libraries(Freetype::Freetype INTERFACE freetype)
include(${KD_WINDOWS_DEPS}/lib/libpng/libpng16.cmake)
add_library(PkgConfig::PNG INTERFACE IMPORTED)
target_link_libraries(PkgConfig::PNG INTERFACE png_static)
target_include_directories(PkgConfig::PNG INTERFACE ${KD_WINDOWS_DEPS}/include)
find_package(ZLIB REQUIRED)
find_package(hwy REQUIRED)

# A Windows folder of its own: the programs at its top, fonts/ beside them
# (where they look first), no share/ tree.
set(CMAKE_INSTALL_BINDIR .)
set(KD_FONTS_DESTINATION fonts)
