// libvumo.so is the whole of vumo_core linked as one shared library; the version script
// vumo.map decides which of its functions are exported. This unit only gives the target a
// source of its own.
