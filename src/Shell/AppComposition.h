// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

class AppModel;

// The composition root of the running application: the Linux graph behind the application model.
// main() owns it; the graph is built on first use, so whichever comes first, the launch or an
// automation action, creates it.
class AppComposition {
  public:
    AppComposition();
    ~AppComposition();
    AppComposition(const AppComposition&) = delete;
    AppComposition& operator=(const AppComposition&) = delete;

    AppModel& model();

  private:
    struct Graph;
    std::unique_ptr<Graph> graph;
};
