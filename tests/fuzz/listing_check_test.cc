// The whole-run target's judge of a listing: it must take a real listing
// and refuse one damaged in any of the ways it claims to see.
#include "fuzz/listing_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run/program.h"
#include "support/cdx_builder.h"
#include "support/dbf_builder.h"
#include "support/memory_platform.h"

namespace korvide::fuzz {
namespace {

// Two pages: 40 fields in two columns, then the index page for 55 tags;
// with /u in the text form.
std::string real_listing(const std::vector<std::string>& options = {}) {
  testing::DbfBuilder table;
  for (int i = 0; i < 40; ++i) table.field("F" + std::to_string(i), 'C', 10);
  testing::CdxBuilder index;
  // The tags outnumber the fields: the keys F40 to F54 name no field of the table.
  for (int i = 0; i < 55; ++i) index.tag("TAG" + std::to_string(i), "F" + std::to_string(i));
  testing::MemoryPlatform memory;
  memory.files.put("T.DBF", table.records(2).bytes());
  memory.files.put("T.CDX", index.build());
  std::vector<std::string> words = {"T"};
  words.insert(words.end(), options.begin(), options.end());
  // An ASSERT cannot stand in a function that returns a value, so a failed run is recorded with
  // its console output and the function goes on. A listing that was not written comes back empty.
  EXPECT_EQ(run::run_program(words, memory.platform()), 0) << memory.console.bytes;
  return memory.files.contents("T.STR").value_or("");
}

TEST(ListingCheck, TakesARealListing) {
  const std::string listing = real_listing();
  // The damaged cases below cut at this same form feed, so a listing of one page would leave them
  // nothing to work on.
  ASSERT_NE(listing.find("\f\r"), std::string::npos)
      << "the fixture should give more than one page";
  check_listing(listing, true);
  check_listing(listing, false);
}

TEST(ListingCheck, RefusesDamagedListings) {
  const std::string listing = real_listing();
  const std::size_t eject = listing.find("\f\r");
  const std::size_t second_row = listing.find("\r\n") + 2;
  // The offset is that of the line end before the last row beginning with C8, not of the row
  // itself. Taking the border out therefore searches for the next line end from `bottom + 2`; from
  // `bottom` it would find the same one and remove nothing.
  const std::size_t bottom = listing.rfind("\r\n\xC8");
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;
  };
  // Each case damages one thing. Dropping the first byte of row two makes the row too short, while
  // putting a blank in its place keeps the width and leaves only the frame wrong. Where a cut may
  // trip more than one check, the message lists the alternatives.
  const Case cases[] = {
      {"cut before the form feed", listing.substr(0, listing.size() - 1),
       "does not end with its form feed"},
      {"cut inside the last page", listing.substr(0, eject + 500) + "\f",
       "fewer than three rows|bottom border|80 columns"},
      {"page without its top",
       listing.substr(0, eject + 2) + listing.substr(listing.find("\r\n", eject) + 2),
       "top border"},
      {"row one column short", listing.substr(0, second_row) + listing.substr(second_row + 1),
       "80 columns wide"},
      {"frame missing on a row",
       listing.substr(0, second_row) + " " + listing.substr(second_row + 1), "without its frame"},
      {"bottom border lost",
       listing.substr(0, bottom) + listing.substr(listing.find("\r\n", bottom + 2)),
       "bottom border|without its frame"},
      {"stray form feed", listing.substr(0, 100) + "\f" + listing.substr(101),
       "a form feed other than"},
      {"nothing", "", "does not begin with a top border"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The check ends the process when it refuses a listing, so each case runs in a child process,
    // and the message is a regular expression matched against what that child writes to standard
    // error.
    EXPECT_DEATH(check_listing(c.bytes, true), c.message);
  }
  // Copied texts with CR, LF or FF leave only the ends to judge.
  EXPECT_DEATH(check_listing(listing.substr(0, listing.size() - 1), false), "form feed");
}

TEST(TextFormCheck, TakesTheRealTextFormAndRefusesDamagedOnes) {
  const std::string listing = real_listing();
  // Both forms come from the same table and index, so they can be compared character by character.
  const std::string text = real_listing({"/u"});
  check_text_form(listing, text);
  // A picture stands for its control byte in a copied text.
  check_text_form(
      "\xBA"
      "A\x1B\r\n\f",
      "\u2551A\u2190\n\f");
  // Three CR bytes against one picture: a CR may be left out of the text form or shown as its
  // picture, and a mix of both is accepted.
  check_text_form("\r\x0D\r", "\u266A");
  // U+2551 takes three bytes in UTF-8, hence the `frame + 3` below, which replaces exactly one
  // character.
  const std::size_t frame = text.find("\u2551");
  struct Case {
    const char* what;
    std::string design, text;
    const char* message;
  };
  // The text form ends with a line end and a form feed, so `size() - 2` drops both; adding back
  // only the form feed leaves it in the middle of a line. U+00A4 is well-formed UTF-8, so that
  // case fails only because code page 437 has no such character.
  const Case cases[] = {
      {"the design's bytes", listing, listing, "no code page 437 byte"},
      {"a character changed", listing, text.substr(0, frame) + "\u2502" + text.substr(frame + 3),
       "not the listing's bytes"},
      {"a line end lost", listing,
       text.substr(0, text.find('\n')) + text.substr(text.find('\n') + 1),
       "not the listing's bytes"},
      {"cut short before the final form feed and its line end", listing,
       text.substr(0, text.size() - 2), "ends before the listing"},
      {"the line end before a form feed lost", listing, text.substr(0, text.size() - 2) + "\f",
       "does not start a line"},
      {"a control let through", "A\x1B", "A\x1B", "a control byte"},
      {"a CR kept", "A\r\n", "A\r\n", "a control byte"},
      {"not code page 437", "A", "\u00A4", "no code page 437 byte"},
      {"one byte too many", "A", "AA", "not the listing's bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_DEATH(check_text_form(c.design, c.text), c.message);
  }
}

}  // namespace
}  // namespace korvide::fuzz
