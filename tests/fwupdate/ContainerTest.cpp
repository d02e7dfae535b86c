// The zip levels of update files, their faults and limits, and the full file check.
#include "GufFixture.h"

#include <chrono>
#include <cstring>

namespace fwtest {
namespace {

using zemguf::MakeZip;
using zemguf::ZipEntry;

// Builds an inner package whose first member is the smallest control document stored under
// `controlName`, followed by `payloads`; the third field true means deflated, as the "deflated
// package" case shows by drawing the 'Store' error from it.
std::string Package(const std::string& controlName = "Control.xml",
                    std::vector<ZipEntry> payloads = {}) {
    std::vector<ZipEntry> entries{{controlName, kSmallestXml, true}};
    entries.insert(entries.end(), payloads.begin(), payloads.end());
    return MakeZip(entries);
}

// Sets the expanded size that the archive declares for `name`, in the local and the central
// header, to fake a member that claims more than it holds.
std::string DeclareSize(std::string zip, const std::string& name, std::uint32_t size) {
    // Finds every occurrence of a 4-byte header signature and, where `name` starts at nameOffset
    // after it, overwrites the 4 bytes at sizeOffset; scanning resumes 4 bytes on, so bytes in
    // data that look like a signature are also tested, but only a following `name` matches.
    auto patch = [&](const char* signature, std::size_t nameOffset, std::size_t sizeOffset) {
        std::size_t at = 0;
        while ((at = zip.find(signature, at, 4)) != std::string::npos) {
            if (zip.compare(at + nameOffset, name.size(), name) == 0) {
                std::memcpy(&zip[at + sizeOffset], &size, 4);
            }
            at += 4;
        }
    };
    // Local file header: the name follows the 30-byte fixed part, and the uncompressed size sits
    // at offset 22.
    patch("PK\x03\x04", 30, 22);
    // Central directory header: the name is at offset 46 and the uncompressed size at offset 24;
    // patching both keeps the two headers in agreement.
    patch("PK\x01\x02", 46, 24);
    return zip;
}

// Renames a member to a name of the same length in the local and the central header, to
// make archives with two members of one name, which zip writers refuse to make.
std::string Rename(std::string zip, const std::string& from, const std::string& to) {
    for (const char* signature : {"PK\x03\x04", "PK\x01\x02"}) {
        // Only the third byte tells the two signatures apart: 3 marks a local header (name at 30),
        // 1 a central header (name at 46).
        const std::size_t nameOffset = signature[2] == '\x03' ? 30 : 46;
        for (std::size_t at = 0; (at = zip.find(signature, at, 4)) != std::string::npos; at += 4) {
            if (zip.compare(at + nameOffset, from.size(), from) == 0) {
                // An equal length keeps every later byte in place; a different length would shift
                // the rest of the archive and leave the headers' name-length and offset fields
                // wrong.
                zip.replace(at + nameOffset, from.size(), to);
            }
        }
    }
    return zip;
}

// An empty subclass that gives these tests their own suite name while they share the fixture's
// temporary folder and updater.
class GufContainerTest : public GufTest {};

// Each case writes one bad file and expects ReadAll and VerifyGufFile to raise the same kind; only
// ReadAll's description is compared, and only as a prefix.
TEST_F(GufContainerTest, FaultsRaiseTheirKindAndText) {
    struct Case {
        const char* name;
        std::string bytes; // the file's contents
        const char* kind;
        std::string description; // "%s" stands for the file's path
    };
    const std::string notZip = "this is not a zip archive, just text";
    // The cases walk the layers in order: the outer file must be a zip whose members are all
    // stored; it must hold package.zip at top level, once ignoring case; the package must hold
    // Control.xml at top level; and the control file may be at most 16777216 bytes. A declared
    // 0x7FFFFFFF trips the size limit at once, a declared 10 with a larger real body fails during
    // extraction instead, and 17 << 20 = 17825792 real bytes under a declared 100 still trips the
    // limit, so the limit applies to the expanded bytes too.
    const Case cases[] = {
        {"empty file", "", "FileIOException",
         "Error while opening file %s: initialization of ZIP archive reader failed."},
        {"not a zip", notZip, "FileIOException",
         "Error while opening file %s: initialization of ZIP archive reader failed."},
        {"deflated package", MakeZip({{"package.zip", Package(), true}}), "FormatException",
         "Error while opening GUF file '%s': compression type is not 'Store'."},
        {"deflated readme beside the package",
         MakeZip({{"package.zip", Package(), false}, {"readme.txt", "hello hello hello", true}}),
         "FormatException", "Error while opening GUF file '%s': compression type is not 'Store'."},
        {"no package", MakeZip({{"other.zip", Package(), false}}), "FormatException",
         "Error while opening GUF file '%s': package file 'package.zip' not found."},
        {"package in a folder", MakeZip({{"sub/package.zip", Package(), false}}), "FormatException",
         "Error while opening GUF file '%s': package file 'package.zip' not found."},
        {"package not a zip", MakeZip({{"package.zip", notZip, false}}), "FileIOException",
         "Error while opening file %s/package.zip: initialization of ZIP archive reader failed."},
        {"empty package", MakeZip({{"package.zip", "", false}}), "FileIOException",
         "Error while opening file %s/package.zip: initialization of ZIP archive reader failed."},
        {"no control file", MakeZip({{"package.zip", Package("Other.xml"), false}}),
         "FormatException",
         "Error while opening GUF file '%s': control file 'Control.xml' not found in "
         "package.zip."},
        {"control file in a folder", MakeZip({{"package.zip", Package("x/Control.xml"), false}}),
         "FormatException",
         "Error while opening GUF file '%s': control file 'Control.xml' not found in "
         "package.zip."},
        {"control file claims 2 GiB",
         MakeZip({{"package.zip", DeclareSize(Package(), "Control.xml", 0x7FFFFFFFu), false}}),
         "FormatException",
         "Error while opening GUF file '%s': control file 'Control.xml' is larger than 16777216 "
         "bytes."},
        {"control file expands beyond what it claims",
         MakeZip({{"package.zip", DeclareSize(Package(), "Control.xml", 10), false}}),
         "FileIOException", "Error while extracting file '%s/package.zip/Control.xml': "},
        {"control file expands beyond the limit",
         MakeZip({{"package.zip",
                   DeclareSize(
                       MakeZip({{"Control.xml", kSmallestXml + std::string(17u << 20, ' '), true}}),
                       "Control.xml", 100),
                   false}}),
         "FormatException",
         "Error while opening GUF file '%s': control file 'Control.xml' is larger than 16777216 "
         "bytes."},
        {"package twice",
         Rename(MakeZip({{"package.zip", Package(), false}, {"package.zix", Package(), false}}),
                "package.zix", "package.zip"),
         "FormatException",
         "Error while opening GUF file '%s': the file holds 'package.zip' more than once."},
        {"package twice in other case",
         MakeZip({{"package.zip", Package(), false}, {"PACKAGE.ZIP", Package(), false}}),
         "FormatException",
         "Error while opening GUF file '%s': the file holds 'PACKAGE.ZIP' more than once."},
        {"control file twice",
         MakeZip({{"package.zip",
                   Rename(Package("Control.xml", {{"Control.xmx", "<GufRuleSet/>", true}}),
                          "Control.xmx", "Control.xml"),
                   false}}),
         "FormatException",
         "Error while opening GUF file '%s': package.zip holds 'Control.xml' more than once."},
        {"payload twice in other case",
         MakeZip(
             {{"package.zip",
               Package("Control.xml", {{"fw.bin", "one", true}, {"FW.BIN", "two", true}}), false}}),
         "FormatException",
         "Error while opening GUF file '%s': package.zip holds 'FW.BIN' more than once."},
        {"malformed control file",
         MakeZip({{"package.zip", MakeZip({{"Control.xml", "<GufRuleSet", true}}), false}}),
         "RuntimeException",
         "Error while parsing XML stream at line 1 and column 0 : "
         "'unclosed token'"},
    };
    // One path, fault.guf, is reused for every case, and each write replaces the previous case's
    // bytes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = WriteFile("fault.guf", c.bytes);
        std::string expected = c.description;
        // Only the first "%s" is replaced; each description holds at most one.
        std::size_t mark = expected.find("%s");
        if (mark != std::string::npos) {
            expected.replace(mark, 2, path);
        }
        Raised read = Catch([&] { ReadAll(path); });
        EXPECT_EQ(read.kind, c.kind);
        // A prefix suffices because some descriptions go on with text from the zip reader, e.g.
        // the extraction errors that end after ': '.
        EXPECT_EQ(read.description.substr(0, expected.size()), expected);
        Raised verify = Catch([&] { m_updater.VerifyGufFile(path.c_str()); });
        EXPECT_EQ(verify.kind, c.kind);
    }
    // A path that does not exist gives FileNotFoundException with the whole text, while a folder
    // given as the file gives FileIOException.
    std::string missing = (m_dir / "missing.guf").string();
    Raised raised = Catch([&] { ReadAll(missing); });
    EXPECT_EQ(raised.kind, "FileNotFoundException");
    EXPECT_EQ(raised.description, "Error while opening file " + missing + ": file not found.");
    Raised folder = Catch([&] { ReadAll(m_dir.string()); });
    EXPECT_EQ(folder.kind, "FileIOException");
}

// PACKAGE.ZIP and control.XML are found despite their case, and README, notes.txt and the META-INF
// member are ignored.
TEST_F(GufContainerTest, NamesAreMatchedIgnoringCaseAndExtraMembersAreTolerated) {
    std::string path = WriteFile(
        "case.guf",
        MakeZip({{"README", "x", false},
                 {"PACKAGE.ZIP", Package("control.XML", {{"notes.txt", "n", false}}), false},
                 {"META-INF/signature.P7S", "not checked", false}}));
    EXPECT_EQ(ReadAll(path).size(), 1u);
    // Verify passes although the upper-case P7S signature member holds arbitrary text, so such a
    // member counts as a signature and its contents are not checked here.
    EXPECT_NO_THROW(m_updater.VerifyGufFile(path.c_str()));
}

// The names are absolute, climb out with "..", use backslashes or carry a drive letter, so each
// separator style is tried.
TEST_F(GufContainerTest, PayloadNamesThatLeaveThePackageAreRefused) {
    const char* names[] = {"../fw.bin", "images/../../fw.bin", "/etc/passwd", "..\\fw.bin",
                           "\\fw.bin",  "C:\\fw.bin",          ".."};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        std::string xml =
            Document(std::string("<Procedure Id=\"p\"><FileUpload><Description>u</Description>"
                                 "<DeviceFileName>Firmware1</DeviceFileName><FileName>") +
                         name + "</FileName></FileUpload></Procedure>",
                     Update());
        // Only the control text is set and no payload is packed, so the refusal comes from the
        // name alone while reading, before any extraction.
        zemguf::GufContents contents;
        contents.controlXml = xml;
        std::string path = WriteGuf("unsafe.guf", contents);
        Raised raised = Catch([&] { ReadAll(path); });
        EXPECT_EQ(raised.kind, "FormatException");
        EXPECT_EQ(raised.description, std::string("Update procedure 'p' names the payload '") +
                                          name +
                                          "', which is not a relative path inside package.zip.");
    }
    // Dots inside names are fine.
    std::string xml = Document("<Procedure Id=\"p\"><FileUpload><Description>u</Description>"
                               "<DeviceFileName>F</DeviceFileName><FileName>a..b/.x/fw..bin"
                               "</FileName></FileUpload></Procedure>",
                               Update());
    // "a..b/.x/fw..bin" has dots inside segments but no ".." segment, so it is read as one record.
    EXPECT_EQ(ReadAll(WriteGuf("dots.guf", xml)).size(), 1u);
}

TEST_F(GufContainerTest, VerifyChecksPayloadsProceduresAndTheSignatureRule) {
    const std::string upload = "<Procedure Id=\"p\"><FileUpload><Description>u</Description>"
                               "<DeviceFileName>Firmware1</DeviceFileName><FileName>images/fw.bin"
                               "</FileName></FileUpload></Procedure>";
    const std::string xml = Document(upload, Update());
    // The package holds the control document that uploads images/fw.bin, followed by whichever
    // payload members the case supplies.
    auto inner = [&](std::vector<ZipEntry> payloads) {
        std::vector<ZipEntry> entries{{"Control.xml", xml, true}};
        entries.insert(entries.end(), payloads.begin(), payloads.end());
        return MakeZip(entries);
    };
    struct Case {
        const char* name;
        std::string bytes;
        const char* kind; // "" when the file is sound
        std::string description;
    };
    // Payload lookup ignores case over the whole path but wants the folder too, so a bare fw.bin
    // is not found. The 268435456-byte limit is checked against the declared 0xF0000000 before
    // extraction, while 100000 real bytes under a declared 100 fail during extraction. Any
    // META-INF file is refused unless a signature is present, but a lone "META-INF/" folder entry
    // passes. A junk signature passes, and so does an empty procedure that no update names.
    const Case cases[] = {
        {"sound", MakeZip({{"package.zip", inner({{"images/fw.bin", "data", true}}), false}}), "",
         ""},
        {"payload found ignoring case",
         MakeZip({{"package.zip", inner({{"IMAGES/FW.BIN", "data", false}}), false}}), "", ""},
        {"payload missing", MakeZip({{"package.zip", inner({}), false}}), "FileNotFoundException",
         "Error while extracting file '%s/package.zip/images/fw.bin': file not found."},
        {"payload only by its base name",
         MakeZip({{"package.zip", inner({{"fw.bin", "data", false}}), false}}),
         "FileNotFoundException",
         "Error while extracting file '%s/package.zip/images/fw.bin': file not found."},
        {"payload claims 3.75 GiB",
         MakeZip({{"package.zip",
                   DeclareSize(inner({{"images/fw.bin", std::string(4096, '\0'), true}}),
                               "images/fw.bin", 0xF0000000u),
                   false}}),
         "FormatException",
         "Error while extracting file '%s/package.zip/images/fw.bin': larger than 268435456 "
         "bytes."},
        {"payload expands beyond what it claims",
         MakeZip({{"package.zip",
                   DeclareSize(inner({{"images/fw.bin", std::string(100000, 'a'), true}}),
                               "images/fw.bin", 100),
                   false}}),
         "FileIOException", "Error while extracting file '%s/package.zip/images/fw.bin': "},
        {"META-INF without signature",
         MakeZip({{"package.zip", inner({{"images/fw.bin", "d", true}}), false},
                  {"META-INF/manifest.txt", "m", false}}),
         "FormatException", "File contains no signature but META-INF folder"},
        {"empty META-INF folder entry",
         MakeZip({{"package.zip", inner({{"images/fw.bin", "d", true}}), false},
                  {"META-INF/", "", false}}),
         "", ""},
        {"META-INF folder entry and a file without signature",
         MakeZip({{"package.zip", inner({{"images/fw.bin", "d", true}}), false},
                  {"META-INF/", "", false},
                  {"META-INF/manifest.txt", "m", false}}),
         "FormatException", "File contains no signature but META-INF folder"},
        {"signature with junk",
         MakeZip({{"package.zip", inner({{"images/fw.bin", "d", true}}), false},
                  {"META-INF/signature.p7s", "junk", false}}),
         "", ""},
        {"empty procedure that no update uses",
         MakeZip({{"package.zip",
                   MakeZip({{"Control.xml",
                             Document(Procedure() + "<Procedure Id=\"q\"/>", Update()), true}}),
                   false}}),
         "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = WriteFile("verify.guf", c.bytes);
        std::string expected = c.description;
        std::size_t mark = expected.find("%s");
        if (mark != std::string::npos) {
            expected.replace(mark, 2, path);
        }
        // Only the updater's verify is checked against the case's kind and text; an empty kind
        // means it must return normally.
        Raised raised = Catch([&] { m_updater.VerifyGufFile(path.c_str()); });
        EXPECT_EQ(raised.kind, c.kind);
        EXPECT_EQ(raised.description.substr(0, expected.size()), expected);
        // Reading does not look at payloads or the META-INF folder.
        EXPECT_EQ(ReadAll(path).size(), 1u);
    }
}

// 10000 updates share one procedure "p"; each gets its loop index as its version.
TEST_F(GufContainerTest, TenThousandUpdatesAreRead) {
    std::string updates;
    for (int i = 0; i < 10000; ++i) {
        updates += Update(std::to_string(i)) + "\n";
    }
    std::string path = WriteGuf("many.guf", Document(Procedure(), updates));
    // The clock covers only reading the records, not building or writing the file.
    auto start = std::chrono::steady_clock::now();
    RecordingCollector collector;
    // The collector's default stopAfter is the largest size_t, so it never asks to stop and all
    // 10000 records arrive.
    m_updater.ReadFirmwareUpdateInfos(path.c_str(), collector, nullptr);
    auto elapsed = std::chrono::steady_clock::now() - start;
    ASSERT_EQ(collector.infos.size(), 10000u);
    EXPECT_EQ(collector.infos[9999].GetInfo("Version"), "9999");
    // Positions count from zero, so the last of 10000 records is at 9999.
    EXPECT_EQ(collector.infos[9999].GetPositionInFile(), 9999u);
    // Shared: every record refers to the same procedure.
    EXPECT_EQ(&collector.infos[0].GetProcedureSteps(), &collector.infos[9999].GetProcedureSteps());
    // The time is only printed, never asserted, so a slow run does not fail the test.
    std::cout << "[ info ] 10000 updates read in "
              << std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() << " ms\n";
}

} // namespace
} // namespace fwtest
