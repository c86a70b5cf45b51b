/*
 * Checks which argument lists count as a deep link and what a match does. The same rule is driven
 * from both sides: initialise gets the start-up arguments, apply_deep_link_rule those of a later
 * launch. The tests look at the events the fake app has recorded and at the answer of the
 * get_current command, which keeps the last link that matched.
 */
#include "deep_link.hpp"

#include <gtest/gtest.h>

#include "fake_app.hpp"
#include "platform/single_instance.hpp"

namespace platform {
namespace {

using test_support::FakeApp;

nlohmann::json get_current(const std::vector<CommandSet>& sets) {
    EXPECT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets.at(0).name, "deep-link");
    // A marker no test expects: it stays in place if the handler returns without having called the
    // responder, so a missing answer can't pass for null.
    nlohmann::json answer = "unanswered";
    CommandCall call;
    sets.at(0).handlers.at("get_current")(call, Responder{[&](nlohmann::json value) { answer = value; },
                                                                   [](std::string) { FAIL(); }});
    return answer;
}

// link is the address expected in the event, or nullopt when the arguments must be ignored.
struct RuleCase {
    std::string name;
    std::vector<std::string> args;
    std::optional<std::string> link;
};

// Found by GoogleTest through the argument's type; without it a failing case would be printed as
// raw bytes.
void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

class DeepLinkRule : public testing::TestWithParam<RuleCase> {};

TEST_P(DeepLinkRule, MatchesExactlyTheExecutableAndOneUrlOfAConfiguredScheme) {
    FakeApp app;
    // Started without a link, so an event recorded later can only come from the call below. The
    // cases name /exe as their executable, not this path, and must match all the same: the first
    // argument is skipped, not compared.
    deep_link::initialise(app, {"/usr/bin/zelbora"});
    apply_deep_link_rule(app, GetParam().args);
    if (GetParam().link) {
        ASSERT_EQ(app.emitted().size(), 1u);
        EXPECT_EQ(app.emitted()[0].first, "deep-link://new-url");
        EXPECT_EQ(app.emitted()[0].second, nlohmann::json::array({*GetParam().link}));
    } else {
        EXPECT_TRUE(app.emitted().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeepLinkRule,
    testing::Values(RuleCase{"ExecutableOnly", {"/exe"}, std::nullopt},
                    RuleCase{"CallbackAddress", {"/exe", "zelbora://auth-callback?code=abc"},
                             "zelbora://auth-callback?code=abc"},
                    RuleCase{"SingleSlash", {"/exe", "zelbora:/x"}, "zelbora:/x"},
                    RuleCase{"UpperCaseScheme", {"/exe", "ZELBORA://auth-callback"}, "ZELBORA://auth-callback"},
                    RuleCase{"CallbackAfterAnotherArgument", {"/exe", "x", "zelbora://auth-callback?code=abc"},
                             std::nullopt},
                    RuleCase{"FurtherArgumentAfterLink", {"/exe", "zelbora://a", "x"}, std::nullopt},
                    RuleCase{"OtherScheme", {"/exe", "https://example.com/"}, std::nullopt},
                    RuleCase{"NoScheme", {"/exe", "zelbora"}, std::nullopt},
                    RuleCase{"NotAUrl", {"/exe", "not a url"}, std::nullopt},
                    RuleCase{"Empty", {}, std::nullopt}),
    [](const auto& info) { return info.param.name; });

// With the plugin's settings gone no scheme is configured, so even a start-up link that matches
// elsewhere gives neither an event nor a current link.
TEST(DeepLinkRule, DoesNothingWithoutSettings) {
    FakeApp app;
    app.mutable_context().config.plugins = nlohmann::ordered_json::object();
    auto sets = deep_link::initialise(app, {"/exe", "zelbora://auth-callback?code=abc"});
    EXPECT_TRUE(app.emitted().empty());
    EXPECT_EQ(get_current(sets), nullptr);
}

TEST(DeepLinkRule, ReadsTheConfiguredSchemes) {
    FakeApp app;
    app.mutable_context().config.plugins["deep-link"]["desktop"]["schemes"] = {"otro"};
    deep_link::initialise(app, {"/exe"});
    apply_deep_link_rule(app, {"/exe", "zelbora://a"});
    apply_deep_link_rule(app, {"/exe", "otro://a"});
    // Only the second call matches: the configured list replaces the scheme the other tests use,
    // it does not add to it.
    ASSERT_EQ(app.emitted().size(), 1u);
    EXPECT_EQ(app.emitted()[0].second, nlohmann::json::array({"otro://a"}));
}

TEST(GetCurrent, AnswersTheStartUpLink) {
    FakeApp app;
    auto sets = deep_link::initialise(app, {"/exe", "zelbora://auth-callback?code=abc"});
    EXPECT_EQ(get_current(sets), nlohmann::json::array({"zelbora://auth-callback?code=abc"}));
}

TEST(GetCurrent, AnswersNullWithTwoArguments) {
    FakeApp app;
    auto sets = deep_link::initialise(app, {"/exe", "x", "zelbora://auth-callback?code=abc"});
    EXPECT_EQ(get_current(sets), nullptr);
    EXPECT_TRUE(app.emitted().empty());
}

TEST(GetCurrent, FollowsTheLastMatchingHandOver) {
    FakeApp app;
    auto sets = deep_link::initialise(app, {"/exe", "zelbora://first"});
    apply_deep_link_rule(app, {"/exe", "zelbora://second"});
    // Three arguments do not match, and a launch that does not match leaves the current link as it
    // was, here the second one.
    apply_deep_link_rule(app, {"/exe", "x", "zelbora://third"});
    EXPECT_EQ(get_current(sets), nlohmann::json::array({"zelbora://second"}));
}

}  // namespace
}  // namespace platform
