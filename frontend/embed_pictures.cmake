# Writes OUT: the PNG files of DIR named <id>.png as byte arrays and the table
# frontend::kBarPictures of {id, bytes, size}.
file(GLOB pngs ${DIR}/*.png)
list(SORT pngs)
set(arrays "")
set(rows "")
set(n 0)
foreach(png IN LISTS pngs)
  get_filename_component(id ${png} NAME_WE)
  file(READ ${png} hex HEX)
  string(LENGTH "${hex}" length)
  math(EXPR size "${length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(APPEND arrays "const unsigned char kPicture${id}[] = {${bytes}};\n")
  string(APPEND rows "    {${id}, kPicture${id}, ${size}},\n")
  math(EXPR n "${n} + 1")
endforeach()
file(WRITE ${OUT} "// Made by the build from frontend/bitmaps (embed_pictures.cmake).\n"
  "#include \"frontend/bar_pictures.h\"\n\nnamespace frontend {\nnamespace {\n${arrays}}  // namespace\n\n"
  "const BarPicture kBarPictures[] = {\n${rows}};\nconst int kBarPictureCount = ${n};\n\n}  // namespace frontend\n")
