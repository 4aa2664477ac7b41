// The settings the pages read: the catalogue's four connection settings and
// the site's three addresses. None has a built-in value.
#ifndef ZELVO_HOST_COMPONENT_SETTINGS_H_
#define ZELVO_HOST_COMPONENT_SETTINGS_H_

#include <string>

namespace zelvo {

struct ComponentSettings {
  std::string sqlserver;
  std::string sqluid;
  std::string sqlpwd;
  std::string sqldatabase;
  std::string siteurl;      // the site's absolute address, ending in "/"
  std::string adscripturl;  // base address of the advertisement scripts
  std::string softsiteurl;  // base address of the player software site
};

// The connection string the pages build from the four catalogue settings:
// "driver={sql server};server=...;uid=...;pwd=...;database=...;".
std::string CatalogueConnectionString(const ComponentSettings& settings);

// Installs the settings, at start-up before any page runs and again when a
// server re-reads its configuration; pages that run from then on read the new
// ones, and a reference to the old ones stays valid. The password is also
// kept out of the error log from then on.
void ConfigureComponent(ComponentSettings settings);

// The installed settings; fails (a Failure) when none were installed.
const ComponentSettings& CurrentSettings();

}  // namespace zelvo

#endif  // ZELVO_HOST_COMPONENT_SETTINGS_H_
