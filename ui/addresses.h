#pragma once

// The web addresses the window shows and opens, kept in one place.
namespace addresses {

// The author's page: the web view's start page, the "技术论坛" link and the farewell page.
inline constexpr char authorPage[] = "https://weizhou.example.com/";
// The forum behind the "云径论坛" link.
inline constexpr char forumPage[] = "https://yunjing.example.com/";

} // namespace addresses
