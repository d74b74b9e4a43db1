# FreeType built from a source tree (Debian's own source package, which
# scripts/fetch-freetype-source.sh unpacks) as a static library `freetype`,
# once per build folder: for the Windows program, where Debian ships no
# MinGW FreeType, and for the fuzz targets, where FreeType must carry the
# same instrumentation as our code for the fuzzer to see into it.
#
# glyphmere_add_freetype_source(DIR) adds the target. The compressors and
# extras are decided here, for both uses: no system zlib (FreeType's own
# copy of it still reads gzip-compressed and WOFF files, and its own LZW
# reader .Z files), no bzip2, no libpng (no PNG colour glyphs), no Brotli
# (no WOFF2), no HarfBuzz for the autohinter.

function(glyphmere_add_freetype_source dir)
  if(NOT EXISTS ${dir}/CMakeLists.txt)
    message(FATAL_ERROR "No FreeType source in ${dir}"
                        " (scripts/fetch-freetype-source.sh fetches it)")
  endif()
  foreach(dependency ZLIB BZIP2 PNG HARFBUZZ BROTLI)
    set(FT_DISABLE_${dependency} ON CACHE BOOL "" FORCE)
  endforeach()
  set(BUILD_SHARED_LIBS OFF)
  set(SKIP_INSTALL_ALL ON)
  # FreeType builds with its own warning flags, not with ours; its compile
  # flags are CMAKE_C_FLAGS (the fuzz build puts its instrumentation there).
  get_directory_property(glyphmere_compile_options COMPILE_OPTIONS)
  set_directory_properties(PROPERTIES COMPILE_OPTIONS "")
  add_subdirectory(${dir} ${CMAKE_BINARY_DIR}/freetype EXCLUDE_FROM_ALL)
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
endfunction()
