# The Windows program: the application sources compiled against the real
# Win32 headers (not our platform/ subset), the resource script compiled by
# the platform's resource compiler and linked in, FreeType linked statically.
#
# FreeType comes either from a source tree (GLYPHMERE_FREETYPE_SOURCE_DIR,
# what scripts/build-windows.sh fetches for the cross-build), built here once
# per build folder as a static library (cmake/FreeTypeSource.cmake), or from
# an installed package.

enable_language(RC)

set(GLYPHMERE_FREETYPE_SOURCE_DIR "" CACHE PATH
    "FreeType source tree to build statically; empty: use an installed FreeType")

if(GLYPHMERE_FREETYPE_SOURCE_DIR)
  include(cmake/FreeTypeSource.cmake)
  glyphmere_add_freetype_source(${GLYPHMERE_FREETYPE_SOURCE_DIR})
  set(GLYPHMERE_FREETYPE freetype)
else()
  find_package(Freetype REQUIRED)
  set(GLYPHMERE_FREETYPE Freetype::Freetype)
endif()

# WIN32: a GUI program (no console). wchar_t is 16 bits on Windows already,
# so L"" literals are UTF-16 without further options.
add_executable(glyphmere WIN32 ${GLYPHMERE_APP_SOURCES} resources/Glyphmere.rc)
set_target_properties(glyphmere PROPERTIES OUTPUT_NAME Glyphmere)
target_include_directories(glyphmere PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(glyphmere PRIVATE ${GLYPHMERE_FREETYPE})
# The resource compiler finds the manifest next to the script and the
# version in the generated header.
set_property(SOURCE resources/Glyphmere.rc APPEND PROPERTY
             INCLUDE_DIRECTORIES ${PROJECT_SOURCE_DIR}/resources ${GLYPHMERE_GENERATED_DIR})
set_property(SOURCE resources/Glyphmere.rc APPEND PROPERTY
             OBJECT_DEPENDS ${GLYPHMERE_GENERATED_DIR}/glyphmere_version.h)
if(MINGW)
  # One self-contained file: the C++ runtime and libgcc linked in, so the
  # program needs nothing beyond the system's own DLLs.
  target_link_options(glyphmere PRIVATE -static)
endif()
