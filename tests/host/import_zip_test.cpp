/*
 * Checks that a ZIP reader hands back the right bytes for good members and the right status for
 * damaged ones. Archives are built in memory by makeZip or makeRawZip, or read from the corpus,
 * then opened through OpenedZip, which closes them at the end of its scope. The damage tests patch
 * a copy of an image at the offsets the ZipImage recorded while it was built. A fault can show at
 * two points: one in the end record or the directory's layout fails the opening, while one in a
 * single member leaves the archive open and fails only the read. Reading is tested both through
 * readMember, which gets a fresh block per call, and through a ZipReader reused from member to
 * member.
 */
#include "import/containers/zip.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../zip_writer.h"
#include "test_support.h"

namespace {

// An archive opened over bytes in memory, closed when it goes.
struct OpenedZip {
    // Members are initialised in the order they are declared, and file is made from memory, so
    // memory has to stay first.
    MemoryDocument memory;
    DocumentFile file;
    ZipArchive zip;
    ZipStatus status;
    // Takes a pointer into the caller's string, so the tests keep that string in a variable
    // declared before the OpenedZip and leave it unchanged while the archive is in use. A failed
    // opening is not reported here: the test must look at status before it touches the entries.
    explicit OpenedZip(const std::string& bytes)
        : memory{reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()},
          file(memoryDocumentFile(memory)) {
        status = openZip(file, zip);
    }
    // Runs after a failed opening too, so closeZip has to accept the state that openZip leaves
    // behind then.
    ~OpenedZip() { closeZip(zip); }
    // A copy would hold the same entries and close them a second time.
    OpenedZip(const OpenedZip&) = delete;
    OpenedZip& operator=(const OpenedZip&) = delete;
};

struct Member {
    ZipStatus status;
    std::string bytes;
};

// Reads one member into a std::string and checks the output contract on the way: on ZipOk the
// block is not null, even for an empty member, and belongs to the caller; on any other status the
// pointer is null and the size 0. The returned bytes are therefore empty after a failure.
Member readMember(const OpenedZip& z, uint32_t index, uint32_t limit = kMaxMemberSize) {
    uint8_t* bytes = nullptr;
    // Starts at a nonzero value so that the check for 0 below proves the reader cleared it on
    // failure.
    uint32_t size = 12345;
    Member m;
    m.status = readZipEntry(z.zip, index, limit, &bytes, &size);
    if (m.status == ZipOk) {
        EXPECT_NE(bytes, nullptr);
        m.bytes.assign(reinterpret_cast<char*>(bytes), size);
    } else {
        EXPECT_EQ(bytes, nullptr);
        EXPECT_EQ(size, 0u);
    }
    // The block came from the reader and is freed with free, not delete; after a failure the
    // pointer is null, which free accepts.
    std::free(bytes);
    return m;
}

// Gives 71,670 bytes: each of the 3000 lines has 21 fixed bytes plus a number of one to three
// digits. The multiplier walks the numbers 0 to 999 out of order, so the text compresses well
// without being one repeated line. The damage cases rely on this size lying between 1000 and
// 200000.
std::string sampleText() {
    std::string text;
    for (int i = 0; i < 3000; ++i) text += "line " + std::to_string(i * 7919 % 1000) + " of the sample\r\n";
    return text;
}

// The last two flags ask for a data descriptor after the member's data and for a signature in
// front of it. A reader has to cope with both descriptor forms, since the signature is optional.
TEST(ZipReader, StoredDeflatedAndDescribedMembers) {
    const std::string text = sampleText();
    ZipMemberToWrite stored{"stored.txt", text, false};
    ZipMemberToWrite deflated{"deflated.txt", text};
    ZipMemberToWrite described{"described.txt", text, true, true, true};
    ZipMemberToWrite bare{"bare-descriptor.txt", text, true, true, false};
    ZipMemberToWrite storedDescribed{"stored-described.txt", text, false, true, true};
    ZipMemberToWrite empty{"empty.txt", "", true};
    ZipMemberToWrite folder{"folder/", "", false};
    ZipImage image = makeZip({stored, deflated, described, bare, storedDescribed, empty, folder});
    OpenedZip z(image.bytes);
    ASSERT_EQ(z.status, ZipOk);
    ASSERT_EQ(z.zip.count, 7u);
    // Covers the six files and leaves out the folder at index 6. Index 5 is the empty file, which
    // must read as ZipOk with no bytes rather than as an error.
    for (uint32_t i = 0; i < 6; ++i) {
        Member m = readMember(z, i);
        EXPECT_EQ(m.status, ZipOk) << i;
        EXPECT_TRUE(m.bytes == (i == 5 ? std::string() : text)) << i;
        EXPECT_FALSE(isZipFolder(z.zip.entries[i])) << i;
    }
    EXPECT_TRUE(isZipFolder(z.zip.entries[6]));
    // The length is passed apart from the name. With 13 the whole name matches entry 2; with 12
    // the name is only a prefix of it and must not match.
    EXPECT_EQ(findZipEntry(z.zip, "described.txt", 13), 2);
    EXPECT_EQ(findZipEntry(z.zip, "Described.txt", 13), -1) << "letter case counts";
    EXPECT_EQ(findZipEntry(z.zip, "described.tx", 12), -1);

    // A comment after the end record is no obstacle.
    std::string commented = image.bytes;
    // The end record keeps the length of its comment at offset 20. Setting it to 5 makes it agree
    // with the five bytes of "notes" appended next, so the end record is no longer the last thing
    // in the file and has to be searched for.
    zipSet16(commented, image.endOffset + 20, 5);
    commented += "notes";
    OpenedZip c(commented);
    ASSERT_EQ(c.status, ZipOk);
    EXPECT_TRUE(readMember(c, 1).bytes == text);
}

TEST(ZipReader, CorpusArchives) {
    struct Case {
        const char* archive;
        const char* member;
        const char* unzipped;
    };
    const Case cases[] = {
        {"zip/fbsample.fb2.zip", "fbsample.fb2", "fb2/fbsample.fb2"},
        {"zip/vimtutor.ru.cp1251.zip", "vimtutor.ru.cp1251.crlf.txt", "txt/vimtutor.ru.cp1251.crlf.txt"},
    };
    for (const Case& c : cases) {
        std::string bytes = readCorpus(c.archive);
        OpenedZip z(bytes);
        ASSERT_EQ(z.status, ZipOk) << c.archive;
        int32_t index = findZipEntry(z.zip, c.member, uint32_t(std::strlen(c.member)));
        // Has to stop the test when the name is not found, because -1 cast to uint32_t below would
        // become a huge index.
        ASSERT_GE(index, 0) << c.archive;
        Member m = readMember(z, uint32_t(index));
        EXPECT_EQ(m.status, ZipOk) << c.archive;
        EXPECT_TRUE(m.bytes == readCorpus(c.unzipped)) << c.archive;
    }
    // Every member of every book reads with its CRC-32 right.
    for (const char* book : {"epub/moby-dick.epub", "epub/wasteland.epub", "epub/childrens-literature.epub",
                             "epub/hefty-water.epub", "epub/ru-debian-faq.pandoc.epub"}) {
        std::string bytes = readCorpus(book);
        OpenedZip z(bytes);
        ASSERT_EQ(z.status, ZipOk) << book;
        // Keeps the loop below from passing without having read anything.
        EXPECT_GT(z.zip.count, 2u) << book;
        for (uint32_t i = 0; i < z.zip.count; ++i) {
            Member m = readMember(z, i);
            EXPECT_EQ(m.status, ZipOk) << book << " " << i;
            EXPECT_EQ(m.bytes.size(), z.zip.entries[i].size) << book << " " << i;
        }
    }
}

// One archive, damaged in one place per case; the status of opening it, and of reading its member.
struct DamageCase {
    // Names the case in failure messages, since all cases run inside one test.
    const char* what;
    // A plain function pointer, so the lambdas in the table can't capture; what they need comes in
    // through image, whose offsets still describe the undamaged archive.
    void (*damage)(const ZipImage& image, std::string& bytes);
    ZipStatus open;
    ZipStatus read;  // when it opened
};

// Writes one value to the local header and the directory record of the first member. Changing one
// copy alone would be refused as a disagreement between the two, and the check a case is meant for
// would never be reached.
void setBoth32(const ZipImage& image, std::string& s, uint32_t localField, uint32_t centralField,
               uint32_t value) {
    zipSet32(s, image.localOffsets[0] + localField, value);
    zipSet32(s, image.centralOffsets[0] + centralField, value);
}

// Where opening is expected to fail, the read status is only a filler and is not compared. The
// bare numbers are field positions. In the end record, 12 is the directory's size and 16 its
// offset; in a directory record, 16 is the CRC-32, 20 and 24 the compressed and full sizes, 28 the
// name's length and 42 the local header's offset; in a local header, 14 is the CRC-32, with 18 and
// 22 the two sizes.
const DamageCase kDamage[] = {
    {"nothing", [](const ZipImage&, std::string&) {}, ZipOk, ZipOk},
    {"cut in half", [](const ZipImage&, std::string& s) { s.resize(s.size() / 2); }, ZipNoDirectory, ZipOk},
    {"cut inside the end record", [](const ZipImage&, std::string& s) { s.resize(s.size() - 3); },
     ZipNoDirectory, ZipOk},
    {"directory beyond the file",
     [](const ZipImage& image, std::string& s) { zipSet32(s, image.endOffset + 16, 0x7FFFFFF0); }, ZipDamaged,
     ZipOk},
    {"directory longer than the file",
     [](const ZipImage& image, std::string& s) { zipSet32(s, image.endOffset + 12, 0xFFFFFF00); }, ZipDamaged,
     ZipOk},
    {"more entries than the directory holds",
     [](const ZipImage& image, std::string& s) {
         // The end record counts entries twice, for this disk and in total. Both become 2 so that
         // they still agree, and only the missing second record is wrong.
         zipSet16(s, image.endOffset + 8, 2);
         zipSet16(s, image.endOffset + 10, 2);
     },
     ZipDamaged, ZipOk},
    {"entry's name beyond the directory",
     [](const ZipImage& image, std::string& s) { zipSet16(s, image.centralOffsets[0] + 28, 4000); },
     ZipDamaged, ZipOk},
    {"ZIP64 counts",
     [](const ZipImage& image, std::string& s) {
         // The largest 16-bit value is the format's sign that the real count stands in a ZIP64
         // record, so the answer is unsupported, not damaged.
         zipSet16(s, image.endOffset + 8, 0xFFFF);
         zipSet16(s, image.endOffset + 10, 0xFFFF);
     },
     ZipUnsupported, ZipOk},
    {"second disk", [](const ZipImage& image, std::string& s) { zipSet16(s, image.endOffset + 4, 1); },
     ZipUnsupported, ZipOk},
    {"local header beyond the members",
     [](const ZipImage& image, std::string& s) {
         // Leaves 10 bytes before the directory, too few for a local header, whose fixed part
         // alone takes 30.
         zipSet32(s, image.centralOffsets[0] + 42, image.directoryOffset - 10);
     },
     ZipOk, ZipDamaged},
    {"local header not where the directory says",
     [](const ZipImage& image, std::string& s) { zipSet32(s, image.centralOffsets[0] + 42, 7); }, ZipOk,
     ZipDamaged},
    {"data running into the directory",
     [](const ZipImage& image, std::string& s) { setBoth32(image, s, 18, 20, image.directoryOffset); }, ZipOk,
     ZipDamaged},
    {"local header disagrees with the directory",
     [](const ZipImage& image, std::string& s) { zipSet32(s, image.localOffsets[0] + 22, 1); }, ZipOk,
     ZipDamaged},
    {"CRC-32 of other bytes",
     [](const ZipImage& image, std::string& s) { setBoth32(image, s, 14, 16, 0x12345678); }, ZipOk,
     ZipBadCrc},
    {"declares fewer bytes than the data gives",
     [](const ZipImage& image, std::string& s) { setBoth32(image, s, 22, 24, 1000); }, ZipOk, ZipDamaged},
    {"declares more bytes than the data gives",
     [](const ZipImage& image, std::string& s) { setBoth32(image, s, 22, 24, 200000); }, ZipOk, ZipDamaged},
    {"stream cut short",
     [](const ZipImage& image, std::string& s) {
         // Halves the size recorded in the directory and writes it to both headers. They agree and
         // the data stays in bounds, so the fault shows only when inflating runs out of input.
         uint32_t size = zipGet32(s, image.centralOffsets[0] + 20);
         setBoth32(image, s, 18, 20, size / 2);
     },
     ZipOk, ZipDamaged},
    {"stream broken", [](const ZipImage& image, std::string& s) { s[image.localOffsets[0] + 30 + 8] = 0x07; },
     ZipOk, ZipDamaged},  // a reserved block type
    {"encrypted",
     [](const ZipImage& image, std::string& s) {
         // Bit 0 of the flags marks an encrypted member. It is set in both headers to keep them in
         // agreement.
         zipSet16(s, image.localOffsets[0] + 6, 1);
         zipSet16(s, image.centralOffsets[0] + 8, 1);
     },
     ZipOk, ZipUnsupported},
    {"another method",
     [](const ZipImage& image, std::string& s) {
         // Any method other than 0, stored, and 8, deflated, will do here; again both headers get
         // it.
         zipSet16(s, image.localOffsets[0] + 8, 12);
         zipSet16(s, image.centralOffsets[0] + 10, 12);
     },
     ZipOk, ZipUnsupported},
    {"ZIP64 sizes", [](const ZipImage& image, std::string& s) { setBoth32(image, s, 22, 24, 0xFFFFFFFF); },
     ZipOk, ZipUnsupported},
};

// Reads each member alone and through the shared reader and expects the same result. The reader
// lends its bytes instead of giving them away: the test compares them before the next read and
// frees nothing until releaseZipReader.
TEST(ZipReader, OneReaderReadsMembersInTurnAsEachAlone) {
    // Members that take the reader's blocks and inflate state through each way they can end: grown from
    // a small first guess, stored, a bad CRC, a stream cut short, a stream longer than declared, empty.
    const std::string text = sampleText();
    std::string big;
    for (int i = 0; i < 8; ++i) big += text;
    // Size and CRC-32 are given apart from the data, so a member can declare something its data
    // does not bear out.
    auto raw = [](const char* name, std::string data, uint32_t size, uint32_t crc) {
        ZipRawMember m;
        m.name = name;
        m.data = std::move(data);
        m.size = size;
        m.crc = crc;
        return m;
    };
    std::string deflated = rawDeflate(text);
    ZipRawMember stored = raw("stored.txt", "short", 5, crcOf("short"));
    stored.method = 0;
    // The member "long.txt" declares 10 bytes fewer than its stream gives, with the CRC-32 of
    // exactly that shorter text. A reader that just stopped at the declared size would find the
    // checksum right, so it must notice that more output is waiting.
    ZipImage image = makeRawZip({
        raw("big.txt", rawDeflate(big), uint32_t(big.size()), crcOf(big)),
        stored,
        raw("crc.txt", deflated, uint32_t(text.size()), crcOf(text) ^ 1),
        raw("cut.txt", deflated.substr(0, deflated.size() / 2), uint32_t(text.size()), crcOf(text)),
        raw("long.txt", deflated, uint32_t(text.size()) - 10, crcOf(text.substr(0, text.size() - 10))),
        raw("empty.txt", rawDeflate(""), 0, 0),
        raw("text.txt", deflated, uint32_t(text.size()), crcOf(text)),
    });
    OpenedZip z(image.bytes);
    ASSERT_EQ(z.status, ZipOk);
    // Indexed by the entry's place in the archive, not by the order of reading.
    const ZipStatus expected[] = {ZipOk, ZipOk, ZipBadCrc, ZipDamaged, ZipDamaged, ZipOk, ZipOk};
    ZipReader reader;
    // A good member follows each failing one: 6 after the bad CRC of 2, 0 after the cut stream of
    // 3, 5 after the overlong stream of 4. State left over from a failure would spoil it. The big
    // member also comes again after smaller ones.
    for (uint32_t index : {0u, 1u, 2u, 6u, 3u, 0u, 4u, 5u, 6u, 1u, 0u}) {
        Member alone = readMember(z, index);
        EXPECT_EQ(alone.status, expected[index]) << index;
        const uint8_t* bytes = nullptr;
        uint32_t size = 12345;
        ZipStatus status = readZipMember(z.zip, index, kMaxMemberSize, reader, &bytes, &size);
        EXPECT_EQ(status, alone.status) << index;
        if (status == ZipOk) {
            EXPECT_TRUE(std::string(reinterpret_cast<const char*>(bytes), size) == alone.bytes) << index;
        } else {
            EXPECT_EQ(bytes, nullptr) << index;
            EXPECT_EQ(size, 0u) << index;
        }
    }
    releaseZipReader(reader);
    EXPECT_EQ(reader.output, nullptr);
}

TEST(ZipReader, DamagedArchivesAreRefused) {
    ZipImage image = makeZip({{"book.txt", sampleText()}});
    for (const DamageCase& c : kDamage) {
        // Each case damages a fresh copy, so that damages don't add up.
        std::string bytes = image.bytes;
        c.damage(image, bytes);
        OpenedZip z(bytes);
        EXPECT_EQ(z.status, c.open) << c.what;
        if (z.status != ZipOk) {
            // A refused archive must leave no entries behind, and there is nothing to read from
            // it.
            EXPECT_EQ(z.zip.entries, nullptr) << c.what;
            continue;
        }
        EXPECT_EQ(readMember(z, 0).status, c.read) << c.what;
    }
}

TEST(ZipReader, DescriptorMustAgreeWithTheDirectory) {
    const std::string text = sampleText();
    for (bool signature : {true, false}) {
        ZipImage image = makeZip({{"book.txt", text, true, true, signature}});
        // With a single member, its descriptor ends where the directory begins. It holds a CRC-32
        // and two sizes, 12 bytes, or 16 with the signature, so the compressed size lies 4 or 8
        // bytes in.
        uint32_t descriptor = image.directoryOffset - (signature ? 16 : 12);
        std::string bytes = image.bytes;
        zipSet32(bytes, descriptor + (signature ? 8 : 4), 5);  // its compressed size
        OpenedZip z(bytes);
        ASSERT_EQ(z.status, ZipOk);
        EXPECT_EQ(readMember(z, 0).status, ZipDamaged) << signature;
    }
    // A stored member's bytes are checked like a deflated one's.
    ZipImage stored = makeZip({{"book.txt", text, false}});
    std::string bytes = stored.bytes;
    // The data starts after the 30 fixed bytes of the local header and the 8 of "book.txt".
    // Flipping one bit 100 bytes further on leaves the sizes right, so only the checksum can tell.
    bytes[stored.localOffsets[0] + 30 + 8 + 100] ^= 1;
    OpenedZip z(bytes);
    EXPECT_EQ(readMember(z, 0).status, ZipBadCrc);
}

TEST(ZipReader, LimitsAndBombs) {
    const std::string text = sampleText();
    ZipImage image = makeZip({{"book.txt", text}});
    OpenedZip z(image.bytes);
    // The limit is inclusive: one byte less than the text is too little, and its exact size is
    // enough.
    EXPECT_EQ(readMember(z, 0, uint32_t(text.size()) - 1).status, ZipTooLarge);
    EXPECT_EQ(readMember(z, 0, uint32_t(text.size())).status, ZipOk);
    EXPECT_EQ(readMember(z, 1).status, ZipDamaged) << "no such entry";

    // 1.5 GiB of one word in about 1.5 MB: refused by its declared size before anything is inflated;
    // declaring a small size instead, it stops there and is refused as damaged.
    Bomb bomb = makeBomb("the ", 1536);
    ASSERT_LT(bomb.stream.size(), 2u << 20);
    // The last value equals the limit, so it passes the size check and the stream is inflated up
    // to the limit before it proves too long. Only the true size is refused as too large.
    for (uint32_t declared : {uint32_t(bomb.size), uint32_t(5000), kMaxMemberSize}) {
        ZipRawMember member;
        member.name = "bomb.txt";
        member.data = bomb.stream;
        member.crc = bomb.crc;
        member.size = declared;
        ZipImage b = makeRawZip({member});
        OpenedZip opened(b.bytes);
        ASSERT_EQ(opened.status, ZipOk);
        EXPECT_EQ(readMember(opened, 0).status, declared > kMaxMemberSize ? ZipTooLarge : ZipDamaged)
            << declared;
    }
}

}  // namespace
