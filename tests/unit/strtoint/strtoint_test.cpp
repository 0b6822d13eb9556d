// Text to integer as the settings file needs it, and back.
#include "vcl/SysUtils.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>

namespace {

// The text is a std::string and not a character pointer, so that a case can hold a null character
// inside it.
struct ConversionCase {
    const char* name;
    std::string text;
    std::optional<int> value;  // nullopt: the text is rejected
};

// GoogleTest uses this operator to show a parameter, so failures name the case.
std::ostream& operator<<(std::ostream& os, const ConversionCase& c) { return os << c.name; }

class Conversion : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(Conversion, ConvertsOrRejectsWithTheTextInTheMessage) {
    const ConversionCase& c = GetParam();
    if (c.value) {
        EXPECT_EQ(StrToInt(c.text), *c.value);
        return;
    }
    // Returning at all is a failure here, reported with the value that came back. An exception of
    // another type is not caught and fails the test too.
    try {
        int v = StrToInt(c.text);
        ADD_FAILURE() << "accepted as " << v;
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message, "'" + c.text + "' is not a valid integer value");
    }
}

// The range is that of a signed int in hexadecimal as well: "$80000000" is 2147483648 and is
// refused, while "-$80000000" is INT_MIN and is accepted, so the sign has to count before the
// limit is applied. Blanks may lead but not trail, and a tab is no blank. The embedded null has an
// explicit length of 2; a conversion that stops at the null would wrongly accept the "5".
INSTANTIATE_TEST_SUITE_P(
    Texts, Conversion,
    ::testing::Values(
        ConversionCase{"plain", "5", 5}, ConversionCase{"leading_blank", " 5", 5},
        ConversionCase{"leading_blanks", "   42", 42}, ConversionCase{"plus", "+5", 5},
        ConversionCase{"minus", "-3", -3}, ConversionCase{"leading_zero", "05", 5}, ConversionCase{"zero", "0", 0},
        ConversionCase{"minus_zero", "-0", 0}, ConversionCase{"dollar_hex", "$1F", 31},
        ConversionCase{"dollar_hex_lower", "$1f", 31}, ConversionCase{"c_hex", "0x1F", 31},
        ConversionCase{"c_hex_upper_x", "0X1f", 31}, ConversionCase{"negative_hex", "-$10", -16},
        ConversionCase{"blank_then_hex", " 0x10", 16}, ConversionCase{"largest", "2147483647", INT_MAX},
        ConversionCase{"smallest", "-2147483648", INT_MIN}, ConversionCase{"largest_hex", "$7FFFFFFF", INT_MAX},
        ConversionCase{"smallest_hex", "-$80000000", INT_MIN}, ConversionCase{"baud", "115200", 115200},
        // rejected
        ConversionCase{"empty", "", std::nullopt}, ConversionCase{"blanks_only", "   ", std::nullopt},
        ConversionCase{"letters", "abc", std::nullopt}, ConversionCase{"word", "fast", std::nullopt},
        ConversionCase{"trailing_blank", "5 ", std::nullopt}, ConversionCase{"trailing_letter", "5x", std::nullopt},
        ConversionCase{"blank_after_sign", "- 5", std::nullopt}, ConversionCase{"sign_only", "-", std::nullopt},
        ConversionCase{"two_signs", "+-5", std::nullopt}, ConversionCase{"dollar_only", "$", std::nullopt},
        ConversionCase{"c_prefix_only", "0x", std::nullopt}, ConversionCase{"hex_digit_in_decimal", "1F", std::nullopt},
        ConversionCase{"bad_hex_digit", "$1G", std::nullopt}, ConversionCase{"leading_tab", "\t5", std::nullopt},
        ConversionCase{"fraction", "1.5", std::nullopt}, ConversionCase{"one_past_largest", "2147483648", std::nullopt},
        ConversionCase{"one_past_smallest", "-2147483649", std::nullopt},
        ConversionCase{"hex_past_largest", "$80000000", std::nullopt},
        ConversionCase{"far_past_64_bits", "99999999999999999999999", std::nullopt},
        ConversionCase{"embedded_null", std::string("5\0", 2), std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// Catching by the base class shows that a handler for Exception is enough; the cast then confirms
// the exact type.
TEST(ConversionError, IsAnExceptionWithTheMessageAsWhat) {
    try {
        StrToInt("abc");
        FAIL() << "accepted";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "'abc' is not a valid integer value");
        EXPECT_NE(dynamic_cast<const EConvertError*>(&e), nullptr);
    }
}

TEST(IntToStr, PlainDecimalWithMinusSign) {
    EXPECT_EQ(IntToStr(0), "0");
    EXPECT_EQ(IntToStr(57600), "57600");
    EXPECT_EQ(IntToStr(-3), "-3");
    // INT_MIN has no positive counterpart in int, so a conversion that first negates the number
    // would overflow on this value.
    EXPECT_EQ(IntToStr(INT_MIN), "-2147483648");
    EXPECT_EQ(IntToStr(INT_MAX), "2147483647");
}

}  // namespace
