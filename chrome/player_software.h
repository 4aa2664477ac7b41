// The links to the player software the site's movies need, below the hot
// list: the RealPlayer link with its caption, and on the sidebar also the
// DivX decoder link. Addresses are the `softsiteurl` setting followed by the
// download site's search path.
#ifndef ZELVO_CHROME_PLAYER_SOFTWARE_H_
#define ZELVO_CHROME_PLAYER_SOFTWARE_H_

#include "host/page_object.h"

namespace zelvo {

enum class PlayerSoftware { kRealPlayerOnly, kWithDecoder };

// Writes the table "table23" with the links.
void WritePlayerSoftwareTable(PageObject& page, PlayerSoftware links);

}  // namespace zelvo

#endif  // ZELVO_CHROME_PLAYER_SOFTWARE_H_
