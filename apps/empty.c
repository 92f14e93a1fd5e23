/* libkro is made only of its area libraries; this unit gives the target a source. */
void dravik_libkro_anchor__(void) {}
