#pragma once

#include <ostream>

namespace qm::test_support {

// Table rows print as their names in test names and failures; bring it into
// the rows' namespace with a using-declaration so that gtest finds it.
template <typename T>
requires requires(const T& c) {
    c.name;
}
void PrintTo(const T& c, std::ostream* os) {
    *os << c.name;
}

}  // namespace qm::test_support
