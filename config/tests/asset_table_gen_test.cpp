// Runs the build-time generator on a small folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Reads in binary so that comparisons are byte for byte. A file that cannot be opened gives an
// empty string, not an error.
std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return std::move(bytes).str();
}

// Replaces an existing file, which lets a test overwrite a page from SetUp. The temporary stream
// closes at the end of its statement, so the content is written out before the generator starts.
void write(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

// Returns the status from std::system, which is 0 only if the generator ran and succeeded; other
// values are not plain exit codes, so the tests compare with 0 alone. The quotes allow spaces in
// the paths, but a path must not contain a single quote. Error output is dropped because some
// tests provoke failures.
int run_generator(const fs::path& input, const fs::path& output) {
    const std::string command = std::string("'") + ASSET_TABLE_GEN + "' '" + input.string() +
                                "' '" + output.string() + "' 2>/dev/null";
    return std::system(command.c_str());
}

class AssetTableGen : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep tests running in parallel out of each other's
        // folders. The id can recur in a later run, hence the removal of leftovers before the
        // files are written.
        root = fs::path(::testing::TempDir()) /
               ("asset_table_gen_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        write(root / "front/index.html", "<!doctype html><p>inicio</p>");
        write(root / "front/ramos/index.html", "<!doctype html><p>ramos</p>");
        write(root / "front/_app/a.js", "export const a = 1;\n");
        write(root / "front/_app/b.css", "p{color:red}");
        write(root / "front/empty.txt", "");
        // The quotes in this name have to come out escaped in the generated C++ source.
        write(root / "front/with \"quote\".txt", "q");
    }
    void TearDown() override { fs::remove_all(root); }

    fs::path root;
};

// TwoRunsGiveIdenticalFiles picks from its saved copies by position, with 0 as the blob and 2 as
// the table source, so the order matters.
const char* const outputs[] = {"asset_blob.bin", "asset_blob.S", "asset_table_data.cpp"};

TEST_F(AssetTableGen, TwoRunsGiveIdenticalFiles) {
    ASSERT_EQ(run_generator(root / "front", root / "out"), 0);
    // The contents are kept in memory because the second run writes to the same folder.
    std::vector<std::string> first;
    for (const char* name : outputs) first.push_back(read(root / "out" / name));
    ASSERT_EQ(run_generator(root / "front", root / "out"), 0);
    for (size_t i = 0; i < std::size(outputs); ++i)
        EXPECT_EQ(read(root / "out" / outputs[i]), first[i]) << outputs[i];

    // Elsewhere only the blob's path in the assembler file differs.
    ASSERT_EQ(run_generator(root / "front", root / "elsewhere"), 0);
    EXPECT_EQ(read(root / "elsewhere/asset_blob.bin"), first[0]);
    EXPECT_EQ(read(root / "elsewhere/asset_table_data.cpp"), first[2]);
}

TEST_F(AssetTableGen, ListsEveryFileAndHashesOnlyScripts) {
    ASSERT_EQ(run_generator(root / "front", root / "out"), 0);
    const std::string source = read(root / "out/asset_table_data.cpp");
    for (const char* key : {"\"/index.html\"", "\"/ramos/index.html\"", "\"/_app/a.js\"",
                            "\"/_app/b.css\"", "\"/empty.txt\"", R"("/with \"quote\".txt")"})
        EXPECT_NE(source.find(key), std::string::npos) << key;
    // The digest belongs to the exact text of a.js in SetUp, final newline included; changing that
    // text needs a new digest here.
    EXPECT_NE(source.find("{HashKind::script, \"'sha256-A37NHbOMIwwkh4fmD9e/wMsBAbGHtZU1tudIO+di01A='\"}"),
              std::string::npos);
    // Counts occurrences by restarting the search one character after each hit. Of the six files
    // only a.js is a script, so the stylesheet, the pages and the text files must add none.
    size_t hashes = 0;
    for (size_t at = source.find("HashKind::script"); at != std::string::npos;
         at = source.find("HashKind::script", at + 1))
        ++hashes;
    EXPECT_EQ(hashes, 1u);

    const std::string assembler = read(root / "out/asset_blob.S");
    EXPECT_NE(assembler.find(".incbin \"" + (root / "out/asset_blob.bin").string() + "\""),
              std::string::npos);
    // This section marks the object as not needing an executable stack. Hand-written assembly
    // without it can make the GNU linker warn or give the whole program one.
    EXPECT_NE(assembler.find(".section .note.GNU-stack,\"\",@progbits"), std::string::npos);
}

// An existing folder without files is valid input and succeeds, in contrast to the missing folder
// in MissingFolderFails.
TEST_F(AssetTableGen, EmptyFolderGivesAnEmptyTable) {
    fs::create_directories(root / "nothing");
    ASSERT_EQ(run_generator(root / "nothing", root / "out"), 0);
    EXPECT_EQ(read(root / "out/asset_blob.bin"), "");
    EXPECT_NE(read(root / "out/asset_table_data.cpp").find("{}, {}, {},"), std::string::npos);
}

TEST_F(AssetTableGen, ThePolicyAdmitsThePagesInlineScriptsAndTheBackend) {
    // The script with a src is a file of the app and is admitted by 'self', so it needs no hash.
    // The inline one is hashed with its line breaks and tabs, since browsers hash the exact text
    // between the tags.
    write(root / "front/index.html",
          "<!doctype html><script type=\"module\" src=\"/_app/a.js\"></script><script>\n\t\tboot(1);\n\t</script>");
    // The same inline script twice must give one hash, so the policy lists two hashes for three
    // inline scripts.
    write(root / "front/ramos/index.html", "<!doctype html><script>boot(2);</script><p>ramos</p><script>boot(2);</script>");
    // The escaped quote in PUBLIC_A checks that reading the settings does not end that string too
    // early. The backend address has a trailing slash here, which the policy drops.
    write(root / "front/_app/env.js", "export const env={PUBLIC_A:\"x\\\"y\",PUBLIC_SUPABASE_URL:\"http://127.0.0.1:54321/\"}");
    ASSERT_EQ(run_generator(root / "front", root / "out"), 0);
    // The policy is matched as one string, so the order of directives and hashes is part of the
    // expectation.
    EXPECT_NE(read(root / "out/asset_table_data.cpp")
                  .find("\"default-src 'self'; script-src 'self' 'wasm-unsafe-eval' "
                        "'sha256-GzQuHSRjnQqkRi+FkTbgnUH1U0RWwnNWmsLcR+UvYXo=' "
                        "'sha256-nP/zeg8BjuIrHxxmd+gPNdEADlbI8TCh3wgIPieyDBw='; "
                        "style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; font-src 'self' data:; "
                        "connect-src 'self' http://127.0.0.1:54321; worker-src 'self'; object-src 'none'; "
                        "base-uri 'none'; frame-src 'none'\""),
              std::string::npos)
        << read(root / "out/asset_table_data.cpp");

    // Without a backend address the app connects only to itself; an address that is no URL fails the build.
    write(root / "front/_app/env.js", "export const env={}");
    ASSERT_EQ(run_generator(root / "front", root / "out"), 0);
    EXPECT_NE(read(root / "out/asset_table_data.cpp").find("connect-src 'self'; worker-src"), std::string::npos);
    // The value has no scheme, so the generator must stop rather than write a policy from it.
    write(root / "front/_app/env.js", "export const env={PUBLIC_SUPABASE_URL:\"127.0.0.1\"}");
    EXPECT_NE(run_generator(root / "front", root / "out"), 0);
}

TEST_F(AssetTableGen, MissingFolderFails) {
    EXPECT_NE(run_generator(root / "missing", root / "out"), 0);
}

}  // namespace
