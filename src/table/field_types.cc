#include "table/field_types.h"

namespace korvide::table {
namespace {

constexpr TypeSets kVisual = sets(TypeSet::Visual);
constexpr TypeSets kNotVisual = every_set_but(TypeSet::Visual);
constexpr TypeSets kLevel7 = sets(TypeSet::Level7);

constexpr FieldType kFieldTypes[] = {
    {'C', kEverySet, "Character", WidthRule::Character},
    {'D', kEverySet, "Date", WidthRule::Fixed, 8},
    {'L', kEverySet, "Logical", WidthRule::Fixed, 1},
    {'N', kEverySet, "Number", WidthRule::Numeric},
    // "F" has no name on purpose: listings of FoxPro 2 tables have always
    // shown "NIL" for it, and stored listings are compared byte for byte.
    {'F', kEverySet, {}, WidthRule::Numeric},
    // A Visual FoxPro memo field holds a 4-byte block number, and its
    // descriptor says so; the other kinds' memo fields always take 10.
    {'M', kNotVisual, "Memo", WidthRule::Fixed, 10},
    {'M', kVisual, "Memo", WidthRule::Stored},
    {'I', kEverySet, "Integer", WidthRule::Stored},
    {'B', kNotVisual, "Binary", WidthRule::Stored},
    {'B', kVisual, "Double", WidthRule::Stored},
    {'Y', kEverySet, "Currency", WidthRule::Stored},
    {'T', kEverySet, "DateTime", WidthRule::Stored},
    {'G', kEverySet, "General", WidthRule::Stored},
    {'P', kEverySet, "Picture", WidthRule::Stored},
    {'V', kEverySet, "Varchar", WidthRule::Stored},
    {'Q', kEverySet, "Varbinary", WidthRule::Stored},
    {'W', kEverySet, "Blob", WidthRule::Stored},
    {'0', kEverySet, "NullFlags", WidthRule::Stored},
    // Level 7's own: an 8-byte double, a timestamp (milliseconds as a
    // double), a 4-byte counter. The type cell holds 9 characters, so the
    // counter's name is cut.
    {'O', kLevel7, "Double", WidthRule::Stored},
    {'@', kLevel7, "Timestamp", WidthRule::Stored},
    {'+', kLevel7, "Autoinc", WidthRule::Stored},
};

}  // namespace

const FieldType* field_type(TypeSet set, char letter) {
  for (const FieldType& type : kFieldTypes)
    if (type.letter == letter && (type.in_sets & sets(set)) != 0) return &type;
  return nullptr;
}

}  // namespace korvide::table
