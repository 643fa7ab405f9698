// Facts about the product that more than one program shows.
#pragma once

// Host of the product's web site, as shown in texts and used in its web addresses.
inline constexpr char kProductWebHost[] = "www.orvi-soft.example";
