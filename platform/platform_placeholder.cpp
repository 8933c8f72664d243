namespace sq5 { void PlatformLinked() {} }
