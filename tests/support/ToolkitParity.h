/*
 * Expands one macro into a parameterized GoogleTest suite that runs two rigs through the same
 * behaviours. The macro defines the rig list, the fixture and the instantiation where it is used,
 * so a source file can expand it once per namespace. GoogleTest crosses both lists, and each test
 * builds its own rig, so nothing carries over from one behaviour to the next.
 */
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <tuple>

#include "ToolkitBehaviours.h"

namespace qm::test {

// Holds a factory instead of a rig, because GoogleTest copies its parameters and a unique_ptr
// cannot be copied.
struct RigKind {
    const char* name;
    std::function<std::unique_ptr<Rig>()> make;
};

// GoogleTest takes only letters, digits and underscores here and needs unique names, so a peer
// called "Fake" would collide.
inline std::string ParityCaseName(const std::tuple<RigKind, Behaviour>& param) {
    return std::string(std::get<0>(param).name) + "_" + std::get<1>(param).name;
}

}  // namespace qm::test

// Every behaviour of the table, on the recording toolkit and on PeerRig, each
// compared with the one transcript the table expects.
#define QM_TOOLKIT_PARITY(PeerName, PeerRig)                                       \
    const ::qm::test::RigKind kRigKinds[] = {                                      \
        {"Fake", [] { return std::make_unique<::qm::test::FakeRig>(); }},          \
        {PeerName, [] { return std::make_unique<PeerRig>(); }},                    \
    };                                                                             \
    class Parity : public ::testing::TestWithParam<                                \
                       std::tuple<::qm::test::RigKind, ::qm::test::Behaviour>> {}; \
    TEST_P(Parity, Transcript) {                                                   \
        const auto& [kind, behaviour] = GetParam();                                \
        std::unique_ptr<::qm::test::Rig> rig = kind.make();                        \
        EXPECT_EQ(::qm::test::RunBehaviour(*rig, behaviour), behaviour.expected);  \
    }                                                                              \
    INSTANTIATE_TEST_SUITE_P(                                                      \
        Toolkits, Parity,                                                          \
        ::testing::Combine(::testing::ValuesIn(kRigKinds),                         \
                           ::testing::ValuesIn(::qm::test::Behaviours())),         \
        [](const auto& info) { return ::qm::test::ParityCaseName(info.param); })
