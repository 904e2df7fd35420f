// SHA-256 against the FIPS 180-4 examples, and fed in pieces of every size.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/random_bytes.h"
#include "transfer/sha256.h"

namespace tovan {
namespace {

// Compares digests with known hex strings, then checks that the way a message is split across
// update calls does not change its digest. hash_of takes the simplest path, one update with the
// whole text and then finish, so the second test is the one that exercises data carried over
// between calls. Each digest comes from a fresh Sha256.
std::string hash_of(const std::string& text)
{
    Sha256 sha;
    sha.update(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    return sha256_hex(sha.finish());
}

TEST(Sha256Test, FipsExamples)
{
    const struct {
        std::string message;
        const char* digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        // 55 and 56 bytes: the length fits after the padding byte, or needs a block of its own.
        {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hash_of(c.message), c.digest) << c.message.size() << " bytes";
}

TEST(Sha256Test, PiecesOfAnySizeGiveTheWholeMessagesDigest)
{
    // 1000 is not a multiple of the 64-byte block: 15 blocks leave 40 bytes for finish to pad.
    const auto bytes = test::random_bytes(1000, 11);
    Sha256 whole;
    whole.update(bytes.data(), bytes.size());
    const Sha256Digest expected = whole.finish();
    // 63, 64 and 65 fall just short of a block, on it and just past it, so the carried remainder
    // shifts with each call; 514 spans eight blocks and leaves two bytes over.
    for (std::size_t piece : {1U, 3U, 63U, 64U, 65U, 514U}) {
        Sha256 sha;
        for (std::size_t at = 0; at < bytes.size(); at += piece)
            sha.update(bytes.data() + at, std::min(piece, bytes.size() - at));
        EXPECT_EQ(sha.finish(), expected) << "pieces of " << piece;
    }
}

}  // namespace
}  // namespace tovan
