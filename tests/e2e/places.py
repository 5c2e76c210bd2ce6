"""What the window shows and where, as a pupil sees it: titles, the controls' places in the client area
(from the layout in twips, 15 to a pixel) and the colours the window paints."""

TITLE = " Единицы измерения информации. Количество информации. Тест 2"
BOX_TITLE = "Внимание!"
SCREEN_W, SCREEN_H = 1600, 1200


def px(twips):
    """Twips to pixels at 15 twips a pixel, rounded to the nearest."""
    return (2 * twips + 15) // 30


def rect(left, top, width, height):
    return (px(left), px(top), px(width), px(height))


# Places within the client area, in pixels.
CLIENT_W, CLIENT_H = px(11910), px(6420)
CLIENT_X, CLIENT_Y = px(1755), px(2535)
COMMAND1 = rect(5160, 5400, 2055, 495)
COMMAND2 = rect(2040, 5400, 1935, 495)
COMMAND3 = rect(8160, 5400, 1935, 495)
COMMAND4 = rect(4560, 5400, 3015, 495)
PICTURE1 = rect(720, 1200, 10455, 3735)
FRAME1 = rect(960, 2280, 10095, 2655)
LABEL1 = rect(600, 1080, 11055, 1095)
LABEL4 = rect(10080, 480, 615, 255)
LABEL6 = rect(10080, 120, 615, 375)
LABEL7 = rect(4920, 5880, 2415, 255)
LABEL11 = rect(5280, 480, 735, 255)
LABEL13 = rect(6240, 480, 735, 255)
LABEL14 = rect(3240, 4920, 5775, 375)
# The four rows the option buttons stand on after the start (which option is on which row is random).
OPTION_TOPS = (360, 900, 1500, 2100)
OPTION_H = px(375)


def option_row(row):
    """The option button on a row: from its left edge (Left 350 or 360 within Frame1), full height."""
    return (FRAME1[0] + px(350), FRAME1[1] + px(OPTION_TOPS[row]), px(9500), OPTION_H)


def centre(r):
    return (r[0] + r[2] // 2, r[1] + r[3] // 2)


def inside(point, r, margin=0):
    x, y = point
    return (r[0] + margin <= x < r[0] + r[2] - margin) and (r[1] + margin <= y < r[1] + r[3] - margin)


BUTTONS = {"Command1": COMMAND1, "Command2": COMMAND2, "Command3": COMMAND3, "Command4": COMMAND4}

# Colours the window paints (RGB).
BACKGROUND = (192, 255, 192)  # of the window and its labels
TITLE_PICTURE_GREEN = (153, 255, 153)  # the title picture's background
COMMAND1_YELLOW = (255, 255, 128)
BUTTON_GREEN = (128, 255, 128)  # Command2 to Command4
STATUS_RED = (192, 0, 0)  # Label7
GRADE_RED = (128, 0, 0)  # Label14
CLOCK_GREEN = (0, 64, 0)  # Label11 and Label13
BOX_GREY = (212, 208, 200)  # a message box's background
