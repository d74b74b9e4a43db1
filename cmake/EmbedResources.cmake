# Writes the bytes of a compiled .res file as the C++ array that the layer's
# resource loader reads (platform/src/resources.cpp).
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n" bytes "${bytes}")
file(WRITE ${OUTPUT}
  "// Generated from the compiled resource script; do not edit.\n"
  "#include <stddef.h>\n"
  "extern \"C\" const unsigned char glyphmere_resource_data[] = {\n${bytes}\n};\n"
  "extern \"C\" const size_t glyphmere_resource_size = ${size};\n")
