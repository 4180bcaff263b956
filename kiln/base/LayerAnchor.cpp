// Keeps a layer library valid while its folder holds headers only.
