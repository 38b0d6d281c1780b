#pragma once

// What an empty search box and an empty competitor-editor row show. The club
// extraction passes over fencers whose club is the club placeholder.
inline constexpr auto kNamePlaceholder = u"- Name";
inline constexpr auto kClubPlaceholder = u"- Club";
inline constexpr auto kCountryPlaceholder = u"- Country";
