namespace sq5 { void AppLinked() {} }
