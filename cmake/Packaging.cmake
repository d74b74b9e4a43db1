# The Debian package of the Linux programs, made by CPack from the install
# rules: `cpack -G DEB` in a build folder configured with
# CMAKE_INSTALL_PREFIX=/usr gives glyphmere_<version>_<arch>.deb. The
# package's dependencies are computed by dpkg-shlibdeps from the binaries.

set(CPACK_PACKAGE_NAME glyphmere)
set(CPACK_PACKAGE_VENDOR "The Glyphmere developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Glyphmere developers <glyphmere@example.org>")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "compare Hebrew glyphs of three implementations of one typeface")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
# The values reach CPack's configuration file as written, quotes included.
set(CPACK_VERBATIM_VARIABLES ON)

set(CPACK_DEBIAN_PACKAGE_NAME glyphmere)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Glyphmere developers <glyphmere@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The extended description: CPack puts the summary before it as the
# synopsis and indents its lines; an empty line becomes Debian's " ."
# paragraph break.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "\
Glyphmere is for checking, by eye and by measure, how three
implementations of one typeface (\"Win\", \"Ros\" and \"Wine\", each
regular and bold) rasterise 52 Hebrew characters: the points and
punctuation, the Yiddish ligatures and the letters.

glyphmere opens the six font files with FreeType and shows one dialog:
pick the source, the weight and the pixel size and step through the
characters, each drawn large and gray anti-aliased in a box as wide as
its advance.

glyphmere-sheet draws every character of all three sources at a row of
sizes into one PNG sheet, with overlays against a reference source, a
CSV table of the differences and a summary, and can fail a CI job when
a glyph differs by more than a limit. It needs no display.

The font files are not part of the package.")

include(CPack)
