#pragma once

namespace kd {

// The project's own contact, shown on the title and help pages. The
// addresses use a reserved example domain: they name no real person.
inline constexpr char kContactEmail[] = "info@kolvaro-draw.example";
inline constexpr char kContactHomepage[] = "www.kolvaro-draw.example";

}  // namespace kd
