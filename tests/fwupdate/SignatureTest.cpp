// Signed update files through `zemguf verify --trust` and the module's signature check: each
// way a signature can fail gives its own reason, and only a sound signature by a trusted
// code signer passes.
#include "GufFixture.h"
#include "SigningPki.h"

#include "FirmwareUpdate/FirmwareUpdateSignature.h"

namespace fwtest {
namespace {

// Shorthand for SigningPki::Get(), returned by reference; the certificates and keys below all come
// from it.
const SigningPki& Pki() {
    return SigningPki::Get();
}

class SignatureTest : public GufTest {
protected:
    // Builds the unsigned file from kSmallestXml with no payloads and no signature, and writes the
    // trust material the cases name. trust-dir also holds a non-PEM readme, and "trust from a
    // directory" passes, so such files are passed over. empty-dir backs the empty-directory case.
    void SetUp() override {
        GufTest::SetUp();
        m_unsigned = zemguf::MakeGuf(zemguf::GufContents{kSmallestXml, {}, std::nullopt});
        WriteFile("root.pem", Pki().root.certPem);
        WriteFile("stranger-root.pem", Pki().strangerRoot.certPem);
        WriteFile("not-pem.pem", "this is no certificate\n");
        std::filesystem::create_directories(m_dir / "trust-dir");
        std::filesystem::create_directories(m_dir / "empty-dir");
        WriteFile("trust-dir/readme.txt", "skipped");
        WriteFile("trust-dir/root.pem", Pki().root.certPem);
    }

    // Signs the unsigned file as the given credential; chain, when not empty, is PEM text of extra
    // certificates carried in the signature, such as the intermediate.
    std::string SignedBy(const zemguf::Credential& credential, const std::string& chain = "") {
        return zemguf::SignGuf(m_unsigned, IdentityOf(credential, chain));
    }
    // Stores arbitrary bytes as the signature member, for the garbage, truncated, empty and PEM
    // cases.
    std::string WithRawSignature(const std::string& bytes) {
        return zemguf::WithSignature(m_unsigned, bytes);
    }
    // Signs the bytes of the first member, package.zip, directly, giving a DER signature that is
    // valid for m_unsigned.
    std::string ValidDer() {
        std::string package = zemguf::ReadZip(m_unsigned).front().data;
        return zemguf::SignPackage(package, IdentityOf(Pki().signer));
    }

    // Bytes of the unsigned outer archive, not a path; it is written to disk only where a case
    // needs a file.
    std::string m_unsigned;
};

TEST_F(SignatureTest, VerifyWithTrustGivesEachFailureItsOwnReason) {
    const SigningPki& pki = Pki();
    std::string der = ValidDer();
    // The package of a different update file; a signature over it is well-formed but must not
    // match m_unsigned's package.zip.
    std::string otherPackage =
        zemguf::ReadZip(zemguf::MakeGuf(zemguf::GufContents{
                            kRichXml, {{"images/kestrel_4_2_0.bin", "x"}}, std::nullopt}))
            .front()
            .data;
    // Two signature members whose names differ only in letter case are refused as the same member
    // named twice, so member names compare without regard to case.
    std::string twoSignatures =
        zemguf::MakeZip({{"package.zip", zemguf::ReadZip(m_unsigned).front().data, false},
                         {"META-INF/signature.p7s", der, false},
                         {"META-INF/SIGNATURE.P7S", der, false}});

    struct Case {
        const char* name;
        std::string file;
        std::string trust;
        int status;
        std::string output; // the whole output when it starts with "f.guf", else a part of it
    };
    // Without any --trust the signature is not judged, even when it is junk. Several --trust
    // options add up, and a PEM-armoured signature is read like DER. A signer that states no uses
    // passes, while a server certificate is refused as not for code signing.
    const Case cases[] = {
        {"signed by a trusted code signer", SignedBy(pki.signer), "--trust root.pem", 0,
         "f.guf: OK, 1 update(s), signed by 'CN=Test Signer,O=Zemtec'\n"},
        {"intermediate included", SignedBy(pki.chained, pki.intermediate.certPem),
         "--trust root.pem", 0,
         "f.guf: OK, 1 update(s), signed by 'CN=Test Chained Signer,O=Zemtec'\n"},
        {"trust from a directory", SignedBy(pki.signer), "--trust trust-dir", 0,
         "f.guf: OK, 1 update(s), signed by 'CN=Test Signer,O=Zemtec'\n"},
        {"one of two bundles", SignedBy(pki.signer), "--trust stranger-root.pem --trust root.pem",
         0, "f.guf: OK"},
        {"PEM signature", WithRawSignature(PemArmour(der)), "--trust root.pem", 0, "f.guf: OK"},
        {"signer stating no uses", SignedBy(pki.anyUse), "--trust root.pem", 0, "f.guf: OK"},
        {"without trust nothing is judged", WithRawSignature("junk"), "", 0,
         "f.guf: OK, 1 update(s)\n"},
        {"unsigned", m_unsigned, "--trust root.pem", 1,
         "zemguf: f.guf: 'f.guf' is not signed (it has no META-INF/signature.p7s)\n"},
        {"garbage signature", WithRawSignature("junk"), "--trust root.pem", 1,
         "zemguf: f.guf: the signature META-INF/signature.p7s of 'f.guf' cannot be read: it is "
         "no CMS structure in DER or PEM form\n"},
        {"truncated signature", WithRawSignature(der.substr(0, der.size() / 2)), "--trust root.pem",
         1, "cannot be read: it is no CMS structure in DER or PEM form"},
        {"empty signature", WithRawSignature(""), "--trust root.pem", 1,
         "cannot be read: it is no CMS structure"},
        {"signature over other bytes",
         WithRawSignature(zemguf::SignPackage(otherPackage, IdentityOf(pki.signer))),
         "--trust root.pem", 1,
         "zemguf: f.guf: the signature of 'f.guf' does not match its package.zip\n"},
        {"untrusted signer", SignedBy(pki.stranger), "--trust root.pem", 1,
         "zemguf: f.guf: the signer 'CN=Stranger Signer,O=Zemtec' of 'f.guf' is not trusted: "
         "unable to get local issuer certificate\n"},
        {"missing intermediate", SignedBy(pki.chained), "--trust root.pem", 1,
         "the signer 'CN=Test Chained Signer,O=Zemtec' of 'f.guf' is not trusted: unable to get "
         "local issuer certificate"},
        {"expired signer", SignedBy(pki.expired), "--trust root.pem", 1,
         "zemguf: f.guf: the certificate 'CN=Test Expired Signer,O=Zemtec' in the signature of "
         "'f.guf' expired on "},
        {"signer not yet valid", SignedBy(pki.notYetValid), "--trust root.pem", 1,
         "in the signature of 'f.guf' is not valid before "},
        {"not a code signer", SignedBy(pki.serverAuth), "--trust root.pem", 1,
         "zemguf: f.guf: the certificate of the signer 'CN=Test Server,O=Zemtec' of 'f.guf' is "
         "not for code signing\n"},
        {"trust bundle not PEM", SignedBy(pki.signer), "--trust not-pem.pem", 1,
         "zemguf: f.guf: no update file is trusted: the trust file 'not-pem.pem' is not a PEM "
         "certificate bundle\n"},
        {"trust bundle missing", SignedBy(pki.signer), "--trust missing.pem", 1,
         "no update file is trusted: the trust file 'missing.pem' cannot be opened"},
        {"empty trust directory", SignedBy(pki.signer), "--trust empty-dir", 1,
         "no update file is trusted: the trust directory 'empty-dir' holds no PEM certificate"},
        {"two signature members differing in case", twoSignatures, "--trust root.pem", 1,
         "holds 'META-INF/SIGNATURE.P7S' more than once"},
    };
    // Each case overwrites f.guf in the shared directory, so the cases do not depend on one
    // another's files.
    for (const Case& c : cases) {
        WriteFile("f.guf", c.file);
        ToolRun run = RunZemguf(m_dir, "verify " + c.trust + " f.guf");
        EXPECT_EQ(run.status, c.status) << c.name << "\n" << run.output;
        // The output is compared whole only when the expectation starts with one of the two
        // prefixes and ends with a newline. "f.guf: OK" has no newline, and the expired text stops
        // before its date, so both are matched as substrings.
        if (c.output.rfind("f.guf", 0) == 0 || c.output.rfind("zemguf: f.guf: ", 0) == 0) {
            if (c.output.back() == '\n') {
                EXPECT_EQ(run.output, c.output) << c.name;
                continue;
            }
        }
        EXPECT_NE(run.output.find(c.output), std::string::npos) << c.name << "\n" << run.output;
    }
}

// VerifyGufSignature judges against the listed trust files. The packageHash it reports equals the
// one ReadAll gives for the same file, so a caller can tie the checked signature to the record it
// installs.
TEST_F(SignatureTest, TheCheckReportsStatusSignerAndTheHashOfWhatItChecked) {
    std::string path = WriteFile("f.guf", SignedBy(Pki().signer));
    std::string trust = (m_dir / "root.pem").string();
    GenApi::SGufSignatureCheck trusted = GenApi::VerifyGufSignature(path.c_str(), {trust});
    EXPECT_EQ(trusted.status, GenApi::GufSignature_Trusted) << trusted.reason;
    EXPECT_EQ(trusted.reason, "");
    EXPECT_EQ(trusted.signerSubject, "CN=Test Signer,O=Zemtec");
    auto infos = ReadAll(path);
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(trusted.packageHash, infos[0].GetPackageHash());

    // Without trust the check can only say the signature is intact and name its signer, not that
    // the signer is trusted.
    GenApi::SGufSignatureCheck inspected = GenApi::InspectGufSignature(path.c_str());
    EXPECT_EQ(inspected.status, GenApi::GufSignature_Intact);
    EXPECT_EQ(inspected.signerSubject, "CN=Test Signer,O=Zemtec");

    EXPECT_EQ(GenApi::InspectGufSignature(WriteFile("u.guf", m_unsigned).c_str()).status,
              GenApi::GufSignature_Unsigned);
    // A path that does not exist gives FileUnreadable with "file not found" in the reason, and an
    // empty trust list gives TrustUnusable, not a failure on the signature.
    GenApi::SGufSignatureCheck missing =
        GenApi::VerifyGufSignature((m_dir / "none.guf").c_str(), {trust});
    EXPECT_EQ(missing.status, GenApi::GufSignature_FileUnreadable);
    EXPECT_NE(missing.reason.find("file not found"), std::string::npos) << missing.reason;
    EXPECT_EQ(GenApi::VerifyGufSignature(path.c_str(), {}).status,
              GenApi::GufSignature_TrustUnusable);
    // A signed file still reads and verifies as any other.
    EXPECT_NO_THROW(m_updater.VerifyGufFile(path.c_str()));
}

// The input already holds a hand-made member and an old signature member with mixed-case name.
// Signing must keep the first two members byte for byte and stored uncompressed. The third member
// becomes the new lower-case signature, so the old one is replaced, not kept beside it.
TEST_F(SignatureTest, SignAndPackSignWithoutTouchingTheOtherMembers) {
    const SigningPki& pki = Pki();
    WriteFile("signer.pem", pki.signer.certPem);
    WriteFile("signer-key.pem", pki.signer.keyPem);
    WriteFile("chained.pem", pki.chained.certPem);
    WriteFile("chained-key.pem", pki.chained.keyPem);
    WriteFile("intermediate.pem", pki.intermediate.certPem);
    WriteFile("Control.xml", kRichXml);
    WriteFile("image.bin", std::string(5000, '\x5a'));
    // An extra outer member must come through signing unchanged, like package.zip.
    std::string original =
        zemguf::MakeZip({{"package.zip", zemguf::ReadZip(m_unsigned).front().data, false},
                         {"notes.txt", "made by hand", false},
                         {"META-INF/Signature.p7s", "an old signature", false}});
    WriteFile("in.guf", original);

    ToolRun sign = RunZemguf(m_dir, "sign --key chained-key.pem --cert chained.pem --chain "
                                    "intermediate.pem in.guf out.guf");
    EXPECT_EQ(sign.status, 0) << sign.output;
    EXPECT_EQ(sign.output, "out.guf: signed by 'CN=Test Chained Signer,O=Zemtec'\n");
    std::vector<zemguf::ZipEntry> before = zemguf::ReadZip(original);
    std::vector<zemguf::ZipEntry> after =
        zemguf::ReadZip(zemguf::ReadWholeFile((m_dir / "out.guf").string()));
    ASSERT_EQ(after.size(), 3u);
    // Checks only the first two members; the third is the new signature, checked by name below.
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(after[i].name, before[i].name);
        EXPECT_EQ(after[i].data, before[i].data);
        EXPECT_FALSE(after[i].deflate);
    }
    EXPECT_EQ(after[2].name, "META-INF/signature.p7s");
    EXPECT_FALSE(after[2].deflate);
    ToolRun verify = RunZemguf(m_dir, "verify --trust root.pem out.guf");
    EXPECT_EQ(verify.output,
              "out.guf: OK, 1 update(s), signed by 'CN=Test Chained Signer,O=Zemtec'\n");

    // Signing again replaces the signature.
    sign = RunZemguf(m_dir, "sign --key signer-key.pem --cert signer.pem out.guf out.guf");
    EXPECT_EQ(sign.status, 0) << sign.output;
    EXPECT_EQ(zemguf::ReadZip(zemguf::ReadWholeFile((m_dir / "out.guf").string())).size(), 3u);
    ToolRun show = RunZemguf(m_dir, "show out.guf");
    EXPECT_NE(show.output.find("signed by 'CN=Test Signer,O=Zemtec'\n"), std::string::npos)
        << show.output;

    // Each "name=file" argument stores the local file under the given member name; the name here
    // matches the upload step in kRichXml.
    ToolRun pack = RunZemguf(m_dir, "pack --key signer-key.pem --cert signer.pem packed.guf "
                                    "Control.xml images/kestrel_4_2_0.bin=image.bin");
    EXPECT_EQ(pack.status, 0) << pack.output;
    verify = RunZemguf(m_dir, "verify --trust trust-dir packed.guf");
    EXPECT_EQ(verify.output, "packed.guf: OK, 1 update(s), signed by 'CN=Test Signer,O=Zemtec'\n");
    // show does not fail on an unreadable signature; it reports that one is present and why it
    // cannot be read.
    WriteFile("junk.guf", WithRawSignature("junk"));
    show = RunZemguf(m_dir, "show junk.guf");
    EXPECT_NE(show.output.find("signature present, but the signature META-INF/signature.p7s of "
                               "'junk.guf' cannot be read"),
              std::string::npos)
        << show.output;
}

// Each refused command must exit with 1 and print its message as the output's prefix. It must
// leave neither out.guf nor out.guf.tmp behind. Because every case writes to the same name, a
// leftover from one case would also fail the cases after it.
TEST_F(SignatureTest, SigningRefusesWhatItCannotVouchFor) {
    const SigningPki& pki = Pki();
    WriteFile("signer.pem", pki.signer.certPem);
    WriteFile("signer-key.pem", pki.signer.keyPem);
    WriteFile("other-key.pem", pki.chained.keyPem);
    WriteFile("in.guf", m_unsigned);
    WriteFile("broken.guf", "not a zip");
    struct Case {
        std::string arguments;
        std::string message;
    };
    const Case cases[] = {
        {"sign --key other-key.pem --cert signer.pem in.guf out.guf",
         "zemguf: the key does not belong to the certificate"},
        {"sign --key signer-key.pem --cert not-pem.pem in.guf out.guf",
         "zemguf: the certificate file holds no PEM certificate\n"},
        {"sign --key signer-key.pem in.guf out.guf",
         "zemguf: signing needs both --key and --cert\n"},
        {"sign --key signer-key.pem --cert signer.pem broken.guf out.guf",
         "zemguf: broken.guf: Error while opening file broken.guf: initialization of ZIP archive "
         "reader failed.\n"},
        {"pack --key signer-key.pem --cert signer.pem --signature in.guf out.guf Control.xml",
         "zemguf: --signature and --key/--cert exclude each other\n"},
    };
    for (const Case& c : cases) {
        ToolRun run = RunZemguf(m_dir, c.arguments);
        EXPECT_EQ(run.status, 1) << c.arguments;
        // rfind with position 0 only matches at the start, so this is a prefix test; the first
        // message has no newline because its text may continue.
        EXPECT_EQ(run.output.rfind(c.message, 0), 0u) << c.arguments << "\n" << run.output;
        EXPECT_FALSE(std::filesystem::exists(m_dir / "out.guf")) << c.arguments;
        EXPECT_FALSE(std::filesystem::exists(m_dir / "out.guf.tmp")) << c.arguments;
    }
}

} // namespace
} // namespace fwtest
