# Writes OUTPUT, a C++ source holding the bytes of every file in FILES (a list) as
# ZemSim::EmbeddedFile entries. Run as: cmake -DOUTPUT=... -DFILES=a;b -P Embed.cmake
set(body "")
set(table "")
set(i 0)
foreach(f IN LISTS FILES)
    get_filename_component(name ${f} NAME)
    file(READ ${f} hex HEX)
    string(LENGTH "${hex}" hexlen)
    math(EXPR size "${hexlen} / 2")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    string(REGEX REPLACE "((0x..,){24})" "\\1\n" bytes "${bytes}")
    string(APPEND body "const unsigned char kFile${i}[] = {\n${bytes}0};\n")
    string(APPEND table "    {\"${name}\", kFile${i}, ${size}},\n")
    math(EXPR i "${i} + 1")
endforeach()
file(WRITE ${OUTPUT}.tmp "// Generated from the files named below; do not edit.
#include \"Embedded.h\"

namespace ZemSim {
namespace {
${body}
const EmbeddedFile kFiles[] = {
${table}};
} // namespace

const EmbeddedFile* FindEmbedded(std::string_view name) {
    for (const auto& f : kFiles)
        if (name == f.name)
            return &f;
    return nullptr;
}

} // namespace ZemSim
")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
