# The Windows program: the application sources compiled against the real
# Win32 headers (not our platform/ subset), the resource script compiled by
# the platform's resource compiler and linked in, FreeType linked statically.
#
# FreeType comes either from a source tree (GLYPHMERE_FREETYPE_SOURCE_DIR,
# what scripts/build-windows.sh fetches for the cross-build), built here once
# per build folder as a static library, or from an installed package.

enable_language(RC)

set(GLYPHMERE_FREETYPE_SOURCE_DIR "" CACHE PATH
    "FreeType source tree to build statically; empty: use an installed FreeType")

if(GLYPHMERE_FREETYPE_SOURCE_DIR)
  if(NOT EXISTS ${GLYPHMERE_FREETYPE_SOURCE_DIR}/CMakeLists.txt)
    message(FATAL_ERROR "No FreeType source in ${GLYPHMERE_FREETYPE_SOURCE_DIR}"
                        " (scripts/fetch-freetype-source.sh fetches it)")
  endif()
  # The standard module set and nothing from outside: no compressed fonts,
  # no PNG or colour bitmaps, no shaping engine for the autohinter.
  foreach(dependency ZLIB BZIP2 PNG HARFBUZZ BROTLI)
    set(FT_DISABLE_${dependency} ON CACHE BOOL "" FORCE)
  endforeach()
  set(BUILD_SHARED_LIBS OFF)
  set(SKIP_INSTALL_ALL ON)
  # FreeType builds with its own warning flags, not with ours.
  get_directory_property(glyphmere_compile_options COMPILE_OPTIONS)
  set_directory_properties(PROPERTIES COMPILE_OPTIONS "")
  add_subdirectory(${GLYPHMERE_FREETYPE_SOURCE_DIR}
                   ${CMAKE_BINARY_DIR}/freetype EXCLUDE_FROM_ALL)
  set_directory_properties(PROPERTIES COMPILE_OPTIONS "${glyphmere_compile_options}")
  if(MINGW)
    # Its hidden-visibility markers mean nothing in a PE file.
    target_compile_options(freetype PRIVATE -Wno-attributes)
  endif()
  # FreeType flattens curves one way where SSE2 is available (all 64-bit
  # x86, and 32-bit x86 compilers allowed to use it, as Visual C++ is by
  # default) and another way elsewhere; the two differ by a gray level here
  # and there. With SSE2 the program draws the same pixels as a 64-bit
  # build. GCC and Clang for 32-bit x86 need to be told.
  if(CMAKE_C_COMPILER_ID MATCHES "GNU|Clang")
    include(CheckCSourceCompiles)
    check_c_source_compiles("
      #if !defined(__i386__) || defined(__SSE2__)
      #error SSE2 needs no option here
      #endif
      int main(void) { return 0; }" GLYPHMERE_X86_WITHOUT_SSE2)
    if(GLYPHMERE_X86_WITHOUT_SSE2)
      target_compile_options(freetype PRIVATE -msse2)
    endif()
  endif()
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
