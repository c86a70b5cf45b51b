// The running instance's rule for a hand-over: the deep-link rule, then the
// first argument beginning "zelbora://" raised as "deep-link-received".
#include <gtest/gtest.h>

#include "fake_app.hpp"
#include "platform/single_instance.hpp"
#include "zelbora/startup.hpp"

namespace {

using test_support::FakeApp;
using Events = std::vector<std::pair<std::string, nlohmann::json>>;

const std::string kCallback = "zelbora://auth-callback?code=abc";

// One hand-over: the arguments as received, executable first, and the full list of events expected
// in order. An empty list means that nothing may be emitted.
struct HandOverCase {
    std::string name;
    std::vector<std::string> args;
    Events events;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name instead of
// the struct's raw bytes.
void PrintTo(const HandOverCase& c, std::ostream* os) { *os << c.name; }

class SecondInstance : public testing::TestWithParam<HandOverCase> {};

TEST_P(SecondInstance, RaisesTheEventsOfItsArguments) {
    FakeApp app;
    // The plugin starts with the executable alone, so its own start brings no link into the
    // recorded events.
    platform::deep_link_plugin({"/usr/bin/zelbora"}).initialise(app);
    // The working directory has no effect on the outcome, because the handler ignores it.
    zelbora::handle_second_instance(app, GetParam().args, "/home/ana");
    EXPECT_EQ(app.emitted(), GetParam().events);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SecondInstance,
    testing::Values(
        HandOverCase{"ExecutableOnly", {"/usr/bin/zelbora"}, {}},
        HandOverCase{"CallbackOnly",
                     {"/usr/bin/zelbora", kCallback},
                     {{"deep-link://new-url", nlohmann::json::array({kCallback})}, {"deep-link-received", kCallback}}},
        HandOverCase{"CallbackAfterAnotherArgument",
                     {"/usr/bin/zelbora", "x", kCallback},
                     {{"deep-link-received", kCallback}}},
        HandOverCase{"FirstCallbackOnly",
                     {"/usr/bin/zelbora", "zelbora://one", "zelbora://two"},
                     {{"deep-link-received", "zelbora://one"}}},
        HandOverCase{"SingleSlash",
                     {"/usr/bin/zelbora", "zelbora:/x"},
                     {{"deep-link://new-url", nlohmann::json::array({"zelbora:/x"})}}},
        HandOverCase{"OtherScheme", {"/usr/bin/zelbora", "https://example.com/"}, {}}),
    [](const auto& info) { return info.param.name; });

}  // namespace
