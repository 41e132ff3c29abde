-- Scrolling at the bottom: the new row takes the attributes of the text
-- whose line feed scrolled it.
--! size 12x2
print("one")
print("two")
Quit()
