# Writes OUT: the bytes of the file IN as the NUL-ended text NAME of namespace frontend.
file(READ ${IN} hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" escaped "${hex}")
get_filename_component(from ${IN} NAME)
file(WRITE ${OUT} "// Made by the build from ${from} (embed_text.cmake).\n"
  "namespace frontend {\n\nextern const char ${NAME}[];\nconst char ${NAME}[] = \"${escaped}\";\n\n}  // namespace frontend\n")
