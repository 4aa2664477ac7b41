// What every connection of a server shares. All of it outlives the
// connections.
#ifndef ZELVO_SERVER_SERVING_H_
#define ZELVO_SERVER_SERVING_H_

#include <boost/asio/thread_pool.hpp>

#include "server/access_log.h"
#include "server/connection_set.h"
#include "server/limits.h"
#include "server/live_site.h"
#include "server/metrics.h"

namespace zelvo {

struct Serving {
  const LiveSite& site;
  const Limits& limits;
  AccessLog& log;
  ConnectionSet& connections;
  Metrics& metrics;
  // Runs the pages, so that a slow page (or one waiting for its catalogue
  // write) never holds up accepting, reading and writing connections, nor
  // the site files, which are answered on the connections' own threads.
  boost::asio::thread_pool& pages;
};

}  // namespace zelvo

#endif  // ZELVO_SERVER_SERVING_H_
