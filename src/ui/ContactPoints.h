#pragma once

#include <QLatin1String>

// The project's own contact points, shown in the About window. Addresses are kept as the
// window shows them: host and path, without a scheme.
namespace ContactPoints {

inline constexpr QLatin1String OwnerName("Parlevo Project");
inline constexpr QLatin1String Email("parlevo.reader@gmail.com");
/// The account handle on Twitter, without the leading "@".
inline constexpr QLatin1String TwitterHandle("ParlevoReader");
inline constexpr QLatin1String YouTubeChannel("www.youtube.com/@ParlevoReader");
inline constexpr QLatin1String FacebookPage("www.facebook.com/ParlevoReader");
inline constexpr QLatin1String Website("www.parlevo.org");

}  // namespace ContactPoints
