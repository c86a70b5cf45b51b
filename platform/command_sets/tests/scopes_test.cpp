/*
 * Checks how command scopes decide which file paths and addresses a command may use. Each scope is
 * built in memory from allow and deny patterns and passed by pointer to `admitted_path` or
 * `url_admitted`, where a null scope admits nothing. The path tests run against a real folder tree
 * with symbolic links, so they cover resolution on disk as well as text matching. The glob test
 * needs no files and calls the matcher directly.
 */
#include "platform/scopes.hpp"

#include <gtest/gtest.h>

#include "temp_folder.hpp"

namespace {

namespace fs = std::filesystem;
using test_support::TempFolder;
using test_support::write_file;

// Each pattern becomes an entry of its own with the single key "path". Leaving out `deny` gives an
// empty deny list, so the allow patterns alone decide.
config::CommandScope path_scope(std::vector<std::string> allow, std::vector<std::string> deny = {}) {
    config::CommandScope scope;
    for (auto& p : allow) scope.allow.push_back({{"path", p}});
    for (auto& p : deny) scope.deny.push_back({{"path", p}});
    return scope;
}

const config::CommandScope read_dir_scope = path_scope({"$APPDATA", "$APPDATA/*", "$APPDATA/**"});
// Without the `**` pattern this scope ends one level down: `sub` is admitted, `sub/inner.json` is
// not.
const config::CommandScope size_scope = path_scope({"$APPDATA", "$APPDATA/*"});

TEST(PathGlob, StarStaysOnOneLevelAndDoubleStarCrossesLevels) {
    struct Case {
        const char* pattern;
        const char* path;
        bool matches;
    };
    // `?` takes exactly one character and never a separator, so "/a/?" fits "/a/b" but not
    // "/a/bc", and "/a?b" does not fit "/a/b". The last pair shows that the whole path must match,
    // not just its beginning.
    for (const Case& c : std::vector<Case>{
             {"/a/*", "/a/b", true},
             {"/a/*", "/a/b/c", false},
             {"/a/**", "/a/b/c", true},
             {"/a/**", "/a/b", true},
             {"/a/*.json", "/a/zelbora.json", true},
             {"/a/*.json", "/a/sub/zelbora.json", false},
             {"/a/**/x", "/a/b/c/x", true},
             {"/a/?", "/a/b", true},
             {"/a/?", "/a/bc", false},
             {"/a?b", "/a/b", false},
             {"/a", "/a", true},
             {"/a", "/ab", false},
         }) {
        EXPECT_EQ(platform::path_glob_matches(c.pattern, c.path), c.matches) << c.pattern << " " << c.path;
    }
}

class PathScopeTest : public ::testing::Test {
protected:
    PathScopeTest() {
        fs::create_directories(data / "sub" / "deeper");
        write_file(data / "zelbora.json", "{}");
        write_file(data / "sub" / "inner.json", "{}");
        write_file(outside / "secret.txt", "x");
        // The two links differ only in where they lead: `escape` leaves the data folder, `alias`
        // stays inside it. A check on the text of the path alone could not tell them apart.
        fs::create_directory_symlink(outside, data / "escape");
        fs::create_directory_symlink(data / "sub", data / "alias");
    }
    bool admits(const config::CommandScope& scope, const fs::path& path) const {
        return platform::admitted_path(&scope, data, path.string()).has_value();
    }
    // `data` and `outside` are initialised from `root.path()`, and members are initialised in
    // declaration order, so `root` has to stay first.
    TempFolder root;
    fs::path data = root.path() / "com.zelbora.planner";
    fs::path outside = root.path() / "elsewhere";
};

TEST_F(PathScopeTest, ReadDirAdmitsTheDataFolderAndEverythingBelowIt) {
    // The path need not exist, as `not-there-yet/x` shows, and `..` is fine as long as the result
    // stays inside the folder.
    for (const fs::path& path : {data, data / "", data / "sub", data / "sub" / "deeper", data / "sub" / "inner.json",
                                 data / "not-there-yet" / "x", data / "sub" / ".." / "zelbora.json",
                                 data / "alias" / "inner.json"}) {
        EXPECT_TRUE(admits(read_dir_scope, path)) << path;
    }
}

TEST_F(PathScopeTest, ReadDirRefusesWhatLeadsOutOfTheDataFolder) {
    // The "-evil" sibling begins with the same text as the data folder, so a plain prefix
    // comparison would let it in. A relative path is refused even when it spells the folder's own
    // name.
    for (const fs::path& path : {root.path(), data / "..", data / ".." / "elsewhere", data / "sub" / ".." / ".." / "x",
                                 data / "escape", data / "escape" / "secret.txt",
                                 fs::path(data.string() + "-evil"), fs::path(data.string() + "-evil") / "x",
                                 fs::path("/"), fs::path("com.zelbora.planner"), fs::path("")}) {
        EXPECT_FALSE(admits(read_dir_scope, path)) << path;
    }
}

TEST_F(PathScopeTest, SizeAdmitsDirectEntriesOnly) {
    EXPECT_TRUE(admits(size_scope, data));
    EXPECT_TRUE(admits(size_scope, data / "zelbora.json"));
    EXPECT_TRUE(admits(size_scope, data / "sub"));
    EXPECT_FALSE(admits(size_scope, data / "sub" / "inner.json"));
    EXPECT_FALSE(admits(size_scope, data / "alias" / "inner.json"));
    EXPECT_FALSE(admits(size_scope, root.path()));
}

TEST_F(PathScopeTest, TheAdmittedPathIsTheResolvedOne) {
    auto admitted = platform::admitted_path(&read_dir_scope, data, (data / "alias" / "inner.json").string());
    ASSERT_TRUE(admitted);
    // The expected side is made canonical too, since the temporary folder may itself be reached
    // through a link.
    EXPECT_EQ(*admitted, fs::canonical(data / "sub" / "inner.json"));
}

TEST_F(PathScopeTest, DenyPatternsWinAndAMissingScopeAdmitsNothing) {
    // `sub/inner.json` fits both lists, so its refusal shows that deny is stronger than allow.
    const auto scope = path_scope({"$APPDATA/**"}, {"$APPDATA/sub/**"});
    EXPECT_TRUE(admits(scope, data / "zelbora.json"));
    EXPECT_FALSE(admits(scope, data / "sub" / "inner.json"));
    EXPECT_FALSE(platform::admitted_path(nullptr, data, data.string()));
}

TEST(UrlScope, AdmitsWebMailAndTelephoneAddressesOnly) {
    config::CommandScope opener;
    for (const char* p : {"mailto:*", "tel:*", "http://*", "https://*"}) opener.allow.push_back({{"url", p}});
    struct Case {
        const char* url;
        bool admitted;
    };
    for (const Case& c : std::vector<Case>{
             {"https://example.com", true},
             {"https://example.com/a/b?q=1#f", true},
             {"http://localhost:8080/", true},
             {"HTTPS://EXAMPLE.COM/", true},
             {"mailto:ana@example.com", true},
             {"tel:+56912345678", true},
             {"file:///etc/passwd", false},
             {"zelbora://auth-callback?code=1", false},
             {"javascript:alert(1)", false},
             {"data:text/html,hi", false},
             {"http:example.com", false},
             {"https:///no-host", false},
             {"https://exa mple.com", false},
             {"https://example.com/\n", false},
             {"mailtox:ana@example.com", false},
             {"example.com", false},
             {"", false},
         }) {
        EXPECT_EQ(platform::url_admitted(&opener, c.url), c.admitted) << c.url;
    }
    EXPECT_FALSE(platform::url_admitted(nullptr, "https://example.com"));
}

}  // namespace
