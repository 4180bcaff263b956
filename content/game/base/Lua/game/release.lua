-- What this content build is; the hot version replaces this file.
return {
    hot_version = 1,
    label = "packaged content",
    heroes = { "Ostrel", "Marlo" },
}
