#pragma once

namespace nimbrel::service {
struct Services;
}

namespace nimbrel::service::seed {

// The demo data set (seed_demo), plus what other people did lately for its main person (the
// social connections' account, Avery): a mention and a reaction not read yet, a reply in a thread
// and an addition to a room read earlier, each with the message or room it is about. Runs once
// per data folder: the mention's message marks it done, so read or deleted notifications never
// come back. Its own seed name ("demo-activity"), so tests that start from the plain demo data
// set still see an empty feed.
void seed_demo_activity(Services& services);

}  // namespace nimbrel::service::seed
