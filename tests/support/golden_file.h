// Expected page outputs checked in under tests/golden/.
#ifndef ZELVO_TESTS_SUPPORT_GOLDEN_FILE_H_
#define ZELVO_TESTS_SUPPORT_GOLDEN_FILE_H_

#include <string>

namespace zelvo::testing {

// The text of tests/golden/<name>. With ZELVO_UPDATE_GOLDEN=1 in the
// environment, actual is first written there (review the diff before
// committing it).
std::string GoldenText(const std::string& name, const std::string& actual);

}  // namespace zelvo::testing

#endif  // ZELVO_TESTS_SUPPORT_GOLDEN_FILE_H_
