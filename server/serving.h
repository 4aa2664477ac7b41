// What every connection of a server shares. All of it outlives the
// connections.
#ifndef ZELVO_SERVER_SERVING_H_
#define ZELVO_SERVER_SERVING_H_

#include "server/access_log.h"
#include "server/connection_set.h"
#include "server/limits.h"
#include "server/live_site.h"
#include "server/metrics.h"
#include "server/page_threads.h"

namespace zelvo {

struct Serving {
  const LiveSite& site;
  const Limits& limits;
  AccessLog& log;
  ConnectionSet& connections;
  Metrics& metrics;
  // Runs the pages; the site files are answered on the connections' own
  // threads.
  PageThreads& pages;
};

}  // namespace zelvo

#endif  // ZELVO_SERVER_SERVING_H_
