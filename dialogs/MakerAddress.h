// The maker's home page: shown on the About box's link as its host name,
// opened by it as the host's home page.
#pragma once

inline constexpr const char* MakerHost = "penrelay.example.org";
inline constexpr const char* MakerHomePage = "https://penrelay.example.org/";
