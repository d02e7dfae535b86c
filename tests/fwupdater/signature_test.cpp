// The library's trust policy: with ZEMCAM_GUF_TRUST set, update files are read and applied
// only when a trusted code signer signed them; a refused file is an unreadable one, with the
// reason in the log.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "GufPack.h"
#include "SigningPki.h"
#include "support.h"

namespace fwu_test {
namespace {

using fwtest::IdentityOf;
using fwtest::SigningPki;
using ZemCam::FWUpdater;
using ZemCam::FWUpdaterList;

// Sets ZEMCAM_GUF_TRUST for one test and restores the absence of it afterwards.
class TrustSetting {
public:
    // Overwrites any value already set, because the third argument is 1. The change is to the
    // process-wide environment, so it applies to whatever reads the environment while this object
    // lives.
    explicit TrustSetting(const std::string& value) {
        ::setenv("ZEMCAM_GUF_TRUST", value.c_str(), 1);
    }
    // Unsets the variable instead of restoring an earlier value. That is why SetUp clears it
    // first: each test then begins and ends without it.
    ~TrustSetting() { ::unsetenv("ZEMCAM_GUF_TRUST"); }
    // Copying is deleted because each copy's destructor would unset the variable, ending the
    // setting while the original still lives.
    TrustSetting(const TrustSetting&) = delete;
    TrustSetting& operator=(const TrustSetting&) = delete;
};

// Writes a copy of `path` signed by `signer` next to it and returns the copy's path; `chain` is
// handed to IdentityOf. The first call for .../update.guf gives .../update.guf.signed1.guf.
std::string Signed(const std::string& path, const zemguf::Credential& signer,
                   const std::string& chain = "") {
    // One counter serves the whole process and is never reset, so every call gets its own file
    // name and no earlier signed copy is overwritten.
    static int count = 0;
    std::string signedPath = path + ".signed" + std::to_string(++count) + ".guf";
    zemguf::WriteWholeFile(signedPath,
                           zemguf::SignGuf(zemguf::ReadWholeFile(path), IdentityOf(signer, chain)));
    return signedPath;
}

// `path` with package.zip replaced by the one of `other`, keeping its own signature.
std::string Tampered(const std::string& path, const std::string& other) {
    // Entry 0 of each file is taken as its package. Every other entry, the signature among them,
    // stays as it was, so the result still looks signed but its signature no longer fits the
    // content.
    std::vector<zemguf::ZipEntry> entries = zemguf::ReadZip(zemguf::ReadWholeFile(path));
    entries[0].data = zemguf::ReadZip(zemguf::ReadWholeFile(other))[0].data;
    // The suffix is fixed, so tampering the same path twice overwrites the earlier result.
    std::string tampered = path + ".tampered";
    zemguf::WriteWholeFile(tampered, zemguf::MakeZip(entries));
    return tampered;
}

class Signatures : public ::testing::Test {
protected:
    // Clears any leftover setting, writes the test PKI's root certificate as a trust file, and
    // makes one unsigned update file that each test reuses.
    void SetUp() override {
        ::unsetenv("ZEMCAM_GUF_TRUST");
        m_root = m_dir.Write("root.pem", SigningPki::Get().root.certPem);
        m_plain = m_files.One("update.guf");
    }

    zemtest::TempDir m_dir;
    Files m_files;
    std::string m_root;
    std::string m_plain;
};

TEST_F(Signatures, UnderATrustSettingOnlyTrustedFilesAreRead) {
    const SigningPki& pki = SigningPki::Get();
    // A second update whose package differs (1.2.0 against the default 1.1.0); the tampered case
    // takes its package.zip from it.
    UpdatePlan other;
    other.version = "1.2.0";
    const std::string otherPlain = m_files.One("other.guf", other);
    const std::string notPem = m_dir.Write("not-pem.pem", "no certificate");
    // A directory that exists but holds nothing, unlike none.pem below, which does not exist at
    // all.
    const std::string emptyDir = m_dir.File("empty");
    std::filesystem::create_directories(emptyDir);

    struct Case {
        const char* name;
        std::string file;
        std::string trust;
        std::string reason; // "" for a file that reads; {file} stands for the file's path
    };
    // Every file is built before the loop. The first three cases must read and the rest must fail.
    // The last three fail on the trust setting itself, so their reasons name the trust path
    // instead of {file}.
    const Case cases[] = {
        {"trusted signer", Signed(m_plain, pki.signer), m_root, ""},
        {"intermediate included", Signed(m_plain, pki.chained, pki.intermediate.certPem), m_root,
         ""},
        {"trust directory", Signed(m_plain, pki.signer), m_dir.Path(), ""},
        {"unsigned", m_plain, m_root, "'{file}' is not signed (it has no META-INF/signature.p7s)"},
        {"tampered package", Tampered(Signed(m_plain, pki.signer), otherPlain), m_root,
         "the signature of '{file}' does not match its package.zip"},
        {"untrusted signer", Signed(m_plain, pki.stranger), m_root,
         "the signer 'CN=Stranger Signer,O=Zemtec' of '{file}' is not trusted: unable to get local "
         "issuer certificate"},
        {"expired signer", Signed(m_plain, pki.expired), m_root,
         "the certificate 'CN=Test Expired Signer,O=Zemtec' in the signature of '{file}' "
         "expired on "},
        {"not a code signer", Signed(m_plain, pki.serverAuth), m_root,
         "the certificate of the signer 'CN=Test Server,O=Zemtec' of '{file}' is not for code "
         "signing"},
        {"trust file missing", Signed(m_plain, pki.signer), m_dir.File("none.pem"),
         "no update file is trusted: the trust file '" + m_dir.File("none.pem") +
             "' cannot be opened"},
        {"trust file not PEM", Signed(m_plain, pki.signer), notPem,
         "no update file is trusted: the trust file '" + notPem +
             "' is not a PEM certificate bundle"},
        {"empty trust directory", Signed(m_plain, pki.signer), emptyDir,
         "no update file is trusted: the trust directory '" + emptyDir +
             "' holds no PEM certificate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Destroyed at the end of each iteration, so each case sees only its own trust value.
        TrustSetting trust(c.trust);
        LogCapture log(ZemCam::Error);
        // Starts at UnknownError, so OK or InvalidFile can only come from the constructor writing
        // it.
        ZemCam::Result result = ZemCam::UnknownError;
        // Both readers, the list and the single record 0, must reach the same decision on the same
        // file.
        FWUpdaterList list(c.file.c_str(), &result);
        FWUpdater record(c.file.c_str(), 0, nullptr);
        if (c.reason.empty()) {
            EXPECT_EQ(result, ZemCam::OK);
            EXPECT_EQ(list.GetCount(), 1);
            EXPECT_TRUE(record.IsValid());
            EXPECT_EQ(log.Count("error"), 0) << log.Text();
            continue;
        }
        std::string reason = c.reason;
        // Only the first {file} is replaced, a six-character span. Each reason holds it at most
        // once, so one replacement is enough.
        if (std::size_t at = reason.find("{file}"); at != std::string::npos) {
            reason.replace(at, 6, c.file);
        }
        EXPECT_EQ(result, ZemCam::InvalidFile);
        EXPECT_EQ(list.GetCount(), 0);
        EXPECT_FALSE(record.IsValid());
        // HasStart matches a prefix, so the expired case can stop at "expired on " without fixing
        // the date that follows.
        EXPECT_TRUE(
            log.HasStart(ZemCam::Error, "FWUpdaterList file=" + c.file + " error " + reason))
            << log.Text();
        EXPECT_TRUE(log.HasStart(ZemCam::Error, "FWUpdater file=" + c.file + " error " + reason))
            << log.Text();
    }

    // Without the setting every file reads as before, signed or not.
    for (const std::string& file : {m_plain, Signed(m_plain, pki.stranger)}) {
        ZemCam::Result result = ZemCam::UnknownError;
        FWUpdaterList list(file.c_str(), &result);
        EXPECT_EQ(result, ZemCam::OK) << file;
        EXPECT_EQ(list.GetCount(), 1) << file;
    }
}

TEST_F(Signatures, AnUpdateAppliesOnlyTheTrustedPackageThatWasRead) {
    SimProducer sim;
    ASSERT_TRUE(sim.Loaded());
    const std::string scenario = Scenario();
    DeviceTree tree(sim, scenario.c_str());
    ASSERT_TRUE(tree.Ok());
    // Kept for the whole test, so both later ExecUpdate calls also run under it.
    TrustSetting trust(m_root);
    const std::string path = Signed(m_plain, SigningPki::Get().signer);

    // The file is read while signed by a trusted signer, then replaced by a copy whose
    // signature no longer matches: the update must not run.
    FWUpdaterList list(path.c_str(), nullptr);
    ASSERT_EQ(list.GetCount(), 1);
    UpdatePlan other;
    other.version = "1.2.0";
    const std::string tampered = Tampered(path, m_files.One("other.guf", other));
    // The good bytes are kept so the file can be put back after the refused run.
    const std::string signedBytes = zemguf::ReadWholeFile(path);
    zemguf::WriteWholeFile(path, zemguf::ReadWholeFile(tampered));
    // The list was made from the good file, yet the run fails once the bytes on disk change, and
    // the camera keeps 1.0.0.
    EXPECT_NE(list.GetUpdater(0)->ExecUpdate(tree.Iface(), 0, nullptr, nullptr), ZemCam::OK);
    EXPECT_EQ(tree.FeatureText(0, "DeviceVersion"), kOldVersion);

    // With the original bytes back, the same list applies 1.1.0, so a refused run does not leave
    // the list unusable.
    zemguf::WriteWholeFile(path, signedBytes);
    EXPECT_EQ(list.GetUpdater(0)->ExecUpdate(tree.Iface(), 0, nullptr, nullptr), ZemCam::OK);
    EXPECT_EQ(tree.FeatureText(0, "DeviceVersion"), "1.1.0");
}

} // namespace
} // namespace fwu_test
