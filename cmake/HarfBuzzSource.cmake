# HarfBuzz built from a source tree (Debian's own source package, which
# scripts/fetch-debian-source.sh unpacks) as a static library
# `harfbuzz_source`, for the fuzz targets: shaping must carry the same
# instrumentation as our code and FreeType for the fuzzer to see into it.
#
# glyphmere_add_harfbuzz_source(DIR) adds the target: one compile of
# src/harfbuzz.cc, the file that includes every source of the library, with
# hb-ft (HAVE_FREETYPE) against the `freetype` target of this build. The
# FreeType functions hb-ft looks for are all in FreeType 2.12.1, so they are
# declared there as Debian's build finds them; no ICU, GLib or Graphite2
# (HarfBuzz's own Unicode data serves, as it does by default).

function(glyphmere_add_harfbuzz_source dir)
  if(NOT EXISTS ${dir}/src/harfbuzz.cc)
    message(FATAL_ERROR "No HarfBuzz source in ${dir}"
                        " (scripts/fetch-debian-source.sh fetches it)")
  endif()
  # HarfBuzz builds without our warning flags, and with what FreeType is
  # built with: CMAKE_C_FLAGS (the fuzz build puts its instrumentation
  # there), taken for this one C++ file too.
  get_directory_property(glyphmere_compile_options COMPILE_OPTIONS)
  set_directory_properties(PROPERTIES COMPILE_OPTIONS "")
  add_library(harfbuzz_source STATIC ${dir}/src/harfbuzz.cc)
  set_directory_properties(PROPERTIES COMPILE_OPTIONS "${glyphmere_compile_options}")
  separate_arguments(c_flags UNIX_COMMAND "${CMAKE_C_FLAGS}")
  target_compile_options(harfbuzz_source PRIVATE ${c_flags})
  target_compile_definitions(harfbuzz_source PRIVATE
      HAVE_FREETYPE HAVE_FT_GET_VAR_BLEND_COORDINATES
      HAVE_FT_SET_VAR_BLEND_COORDINATES HAVE_FT_DONE_MM_VAR
      HAVE_FT_GET_TRANSFORM HAVE_PTHREAD HAVE_ATEXIT)
  # The sheet includes <hb.h> and <hb-ft.h>, as with the installed library.
  target_include_directories(harfbuzz_source PUBLIC ${dir}/src)
  target_link_libraries(harfbuzz_source PUBLIC freetype Threads::Threads)
endfunction()
