#pragma once

// For this scene llvmpipe, Mesa's software rasteriser, would wake a worker thread per core every
// frame, which costs a few times what the drawing does, at any window size. It reads
// LP_NUM_THREADS when it makes its screen, before the first context: held while the desktop
// platforms make theirs, this sets it to 0, and then gives programs this one starts the
// environment as the user left it. A user's own setting, even an empty one, is the user's;
// hardware drivers do not read it.
class ofRasteriserThreads {
  public:
    ofRasteriserThreads();
    ~ofRasteriserThreads();
    ofRasteriserThreads(const ofRasteriserThreads&) = delete;
    ofRasteriserThreads& operator=(const ofRasteriserThreads&) = delete;

  private:
    bool setHere;
};
