/*
 * Compares and writes single rows of the list, going by the row's entry in the table. Both
 * functions fetch the entry through Row and read the value through the entry's property, and they
 * keep no state. RowText then picks the formatter by the entry's written kind.
 */
#include "InterfaceRows.h"

#include <cstdint>
#include <stdexcept>
#include <variant>

#include "Texts.h"

namespace qm {

namespace {

const InterfaceRow& Row(int row) {
    // Checked before the subtraction, because row 0 would become a huge std::size_t.
    if (row < 1 || row > kRowCount) throw std::out_of_range("invalid index");
    return kInterfaceRows[static_cast<std::size_t>(row - 1)];
}

}  // namespace

bool RowDiffers(int row, const CInterface& current, const CInterface& shown) {
    const InterfaceRow& r = Row(row);
    // Both of the property's own kind: its values compare as that kind does.
    return r.property->value(current) != r.property->value(shown);
}

std::u16string RowText(int row, const CInterface& record, const IDateTimeText& dateTime) {
    const InterfaceRow& r = Row(row);
    const PropertyValue v = r.property->value(record);
    auto number = [&v] { return std::get<std::uint32_t>(v); };
    // Each case takes the kind of value it needs with std::get, so a table entry whose property
    // holds another kind throws std::bad_variant_access.
    switch (r.written) {
        case Written::TheText:
            return std::u16string(std::get<std::u16string_view>(v));
        case Written::Decimal:
            return DecimalText(number());
        case Written::InterfaceTypeWord:
            return InterfaceTypeText(number());
        case Written::AdminStatusWord:
            return AdminStatusText(number());
        case Written::OperationalStatusWord:
            return OperationalStatusText(number());
        case Written::DateTimeText:
            return dateTime.Text(std::get<OleDate>(v));
        case Written::GroupedNine:
            return GroupedNumberText(number(), kNinePlaces);
        case Written::GroupedTwelve:
            return GroupedNumberText(number(), kTwelvePlaces);
    }
    return {};
}

}  // namespace qm
