// The settings the pages read: the catalogue's four connection settings and
// the site's three addresses. None has a built-in value.
#ifndef ZELVO_HOST_COMPONENT_SETTINGS_H_
#define ZELVO_HOST_COMPONENT_SETTINGS_H_

#include <string>
#include <utility>
#include <vector>

namespace zelvo {

struct ComponentSettings {
  std::string sqlserver;
  std::string sqluid;
  std::string sqlpwd;
  std::string sqldatabase;
  std::string siteurl;      // the site's absolute address, ending in "/"
  std::string adscripturl;  // base address of the advertisement scripts
  std::string softsiteurl;  // base address of the player software site

  // What the configuration adds to the pages' connection string for a real
  // database server: another driver name in the "driver=" slot (empty keeps
  // the pages' own "{sql server}"), a "port=" after the four settings (0:
  // none), and free ODBC attributes after that, in order.
  std::string driver;
  int port = 0;
  std::vector<std::pair<std::string, std::string>> attributes;
};

// The connection string the pages build from the four catalogue settings:
// "driver={sql server};server=...;uid=...;pwd=...;database=...;", followed
// by "port=...;" and "key=value;" for what the configuration adds (a value
// that holds ";", a brace or edge blanks is wrapped in braces).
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
