// zemflash under a trust setting, against the simulated producer: the signed sample updates
// the camera, a copy whose firmware was swapped after signing is refused before the camera
// is touched.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "GufPack.h"
#include "zemflash_env.h"

namespace {

const char* const kSigned = "examples/ZC-2040M_1.1.0_signed.guf";
const char* const kUnsigned = "examples/ZC-2040M_1.1.0.guf";

// The version [Dev 0:0] reports in a new process.
std::string versionNow(zemtest::ZemflashEnv& env) {
    zemtest::ProcessResult r = env.Run({"-l"});
    const std::string label = "Version         : ";
    std::size_t at = r.out.find(label);
    return at == std::string::npos ? "" : r.out.substr(at + label.size(), 5);
}

class SignedUpdate : public ::testing::Test {
protected:
    void SetUp() override { m_env.options.setEnv["ZEMCAM_GUF_TRUST"] = "examples/demo-ca/ca.pem"; }

    // The signed sample with package.zip replaced by the one of the two-model sample (which
    // also holds a record for this camera), its signature kept.
    std::string Tampered() {
        const std::string build = zemtest::BuildDir() + "/";
        std::vector<zemguf::ZipEntry> entries =
            zemguf::ReadZip(zemguf::ReadWholeFile(build + kSigned));
        entries[0].data =
            zemguf::ReadZip(zemguf::ReadWholeFile(build + "examples/ZC-series_two_models.guf"))[0]
                .data;
        return m_dir.Write("tampered.guf", zemguf::MakeZip(entries));
    }

    zemtest::ZemflashEnv m_env;
    zemtest::TempDir m_dir;
};

TEST_F(SignedUpdate, ATrustedSignedFileUpdatesTheCamera) {
    zemtest::ProcessResult r = m_env.Run({"-u", kSigned, "-d", "0:0"}, "y\n");
    EXPECT_EQ(r.exitStatus, 0) << r.out << r.err;
    EXPECT_EQ(r.out.rfind(std::string("Update file : ") + kSigned + " [Index 0]\n", 0), 0u)
        << r.out;
    EXPECT_NE(r.out.find("Success:  Update OK\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(versionNow(m_env), "1.1.0");
}

TEST_F(SignedUpdate, TamperedAndUnsignedFilesAreRefusedLikeUnreadableOnes) {
    const std::string tampered = Tampered();
    for (const std::string& file : {tampered, std::string(kUnsigned)}) {
        const std::string log = m_dir.File("log");
        zemtest::ProcessResult r =
            m_env.Run({"-u", file, "-d", "0:0", "-y", "--log", log, "--log-level", "Error"});
        EXPECT_EQ(r.exitStatus, 1) << file;
        EXPECT_NE((r.out + r.err).find("Error: '" + file + "'  open fail\n"), std::string::npos)
            << r.out << r.err;
        EXPECT_EQ(r.out.find("Begin:"), std::string::npos) << r.out;
        EXPECT_EQ(versionNow(m_env), "1.0.0") << file;
    }
    // The same tampered file is read as before when no trust is set: the signature is only
    // judged on request.
    m_env.options.setEnv.erase("ZEMCAM_GUF_TRUST");
    m_env.options.unsetEnv.push_back("ZEMCAM_GUF_TRUST");
    zemtest::ProcessResult plain = m_env.Run({"-u", tampered, "-d", "0:0"}, "n\n");
    EXPECT_NE(plain.out.find("Update file : " + tampered + " [Index 1]"), std::string::npos)
        << plain.out;
}

TEST_F(SignedUpdate, TheLogNamesTheReason) {
    const std::string tampered = Tampered();
    const std::string log = m_dir.File("log");
    m_env.Run({"-u", tampered, "-y", "--log", log, "--log-level", "Error"});
    std::string text;
    for (const auto& entry : std::filesystem::directory_iterator(m_dir.Path())) {
        if (entry.path().filename().string().rfind("log.", 0) == 0) {
            text += zemtest::ReadFile(entry.path().string());
        }
    }
    EXPECT_NE(text.find("FWUpdaterList file=" + tampered + " error the signature of '" + tampered +
                        "' does not match its package.zip"),
              std::string::npos)
        << text;
}

} // namespace
