// Whether the catalogue a configuration names answers: a fresh handle (not a
// pooled one, so that a catalogue gone since the last page is noticed) runs
// one trivial query on the movie table.
#ifndef ZELVO_DISPATCH_CATALOGUE_PROBE_H_
#define ZELVO_DISPATCH_CATALOGUE_PROBE_H_

#include <string>

#include "host/settings.h"

namespace zelvo {

// Empty when the catalogue answered; otherwise why it did not, without the
// password.
std::string ProbeCatalogue(const Settings& settings);

}  // namespace zelvo

#endif  // ZELVO_DISPATCH_CATALOGUE_PROBE_H_
