// Lets a library whose export list is still empty build as a target.
